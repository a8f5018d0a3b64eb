#pragma once

#include "KXCore/download/DownloadJob.h"
#include "KXMedia/KXFileDesc.h"

// Fetches record files one after another, each into a local file of its own or all into one. Each is written as
// NAME.part and takes its name only once it is whole, a free one beside a file that is not the site's. A file that
// fails is skipped and counts as done, and the download ends with the last such failure. A file of its own that is not
// whole keeps its unfinished name NAME.part, or is removed when it holds nothing. While the device is away the error is
// kDeviceUnreachable; once it has been away for kDeviceWaitMs, the download gives up as after a time-out.
class FileDownload final : public DownloadJob {
public:
    static constexpr uint64_t kDeviceWaitMs = 180'000;

    FileDownload(std::string localUrl, const CKXFileDescList& files, IKXSignal& events);

    // The file that was being fetched stays on the list.
    void Stop() override;
    uint64_t GetBytes() const override { return m_finishedBytes + m_currentBytes; }
    int GetPercent() const override;

private:
    std::optional<int> Advance() override;
    int PrepareWriter() override;
    void OnSourceState(IMRVReader& reader, KXEvent code, int value) override;

    bool IsFileOver() const;
    int ResultOfFile() const;
    int BeginFile(CKXFileDesc& file);
    int OpenSource(CKXFileDesc& file);
    int OpenLocalFile(const CKXFileDesc& file);
    // A file that is not whole is left unfinished, or removed when it holds nothing.
    void EndFile(int result);
    bool HasWaitedTooLong() const;
    void NoteDeviceBack();

    const bool m_merges;
    const uint64_t m_totalBytes;
    CKXFileDescList m_files;
    bool m_localFileIsOpen = false;
    std::string m_localPath;
    int m_lastFailure = kOk;
    std::atomic<uint64_t> m_finishedBytes = 0;
    std::atomic<bool> m_isComplete = false;

    // Set by the source's thread. After a time-out the device is not asked for the remaining files.
    std::atomic<bool> m_timedOut = false;
    std::atomic<bool> m_sourceHasClosed = false;
    std::atomic<int> m_sourceError = kOk;
    // When the device went away; 0 while it is there.
    std::atomic<uint64_t> m_deviceAwaySince = 0;
};
