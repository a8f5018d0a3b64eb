#pragma once

#include "plugin/control/Arguments.h"

#include <memory>
#include <optional>

class CKXFileDescList;
class IMRVDownload;

// The keys of a download as the page gave them; those that it left out are null.
struct DownloadKeys {
    BSTR encrypt = nullptr;
    BSTR decrypt = nullptr;
    BSTR media = nullptr;
};

// Where the player program comes from, and the download whose folder it goes to.
struct PlayerCopy {
    std::string localUrl;
    std::string source;
    std::string deviceUrl;
};

// Holds one download of the engine, or none. A download that is replaced or dropped is stopped and closed.
class DownloadSlot {
public:
    // False, with the slot empty, when no download could be opened.
    bool OpenLive(const std::string& localUrl, const char* sourceUrl);
    bool OpenFiles(const std::string& localUrl, const CKXFileDescList& files);
    // The keys go to a download that has not started.
    void SetKeys(const DownloadKeys& keys);
    bool Start();
    void Close()
    {
        m_download.reset();
        m_player.reset();
    }

    // The player goes beside the files only once the download has written some: until then its folder may not even
    // be the one of a device that answers. Forgotten when the download goes.
    void CopyPlayerOnceStarted(PlayerCopy copy) { m_player = std::move(copy); }
    // The copy, once the time for it has come; it is then no longer waiting.
    std::optional<PlayerCopy> TakeDuePlayer();
    bool AwaitsPlayer() const { return m_player.has_value(); }

    bool IsEmpty() const { return !m_download; }
    // Tells one download from the next that the slot holds.
    unsigned Generation() const { return m_generation; }
    // Whether it has ended with every file handled, fetched or skipped; the error tells which.
    bool IsComplete(int* error = nullptr) const;
    // "state:18,error:0,progress:40,size:123456"; all four are 0 for an empty slot.
    std::string ProgressText() const;
    uint64_t Bitrate() const;
    // The path of the last file that it wrote whole; empty before.
    std::string LastFile() const;

private:
    struct Closer {
        void operator()(IMRVDownload* download) const;
    };

    std::unique_ptr<IMRVDownload, Closer> m_download;
    std::optional<PlayerCopy> m_player;
    unsigned m_generation = 0;
};
