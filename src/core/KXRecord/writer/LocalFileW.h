#pragma once

#include "KXMedia/KXStreamFileW.h"

#include <optional>
#include <string>
#include <vector>

// What the recording writers share: waiting for a key frame, deciding when a new part starts, and naming it.
// A derived class stores the frames.
class IKXLocalFileW : public IKXStreamFileW {
public:
    int Open(const char* path, uint32_t splitMegabytes, uint32_t splitSeconds, KXNaming naming) override;
    int Write(const CPacket* packet) override;
    int Close() override { return CloseFile(kBitRecordingEnded); }
    int SetNumberedNames(bool numbered) override;
    int SetUnfinishedNames(bool unfinished) override;
    int CloseUnfinished(bool keep) override;

protected:
    struct Format {
        int width = 0;
        int height = 0;
        int codec = 0;
        float frameRate = 0;

        bool operator==(const Format&) const = default;
    };

    virtual int CreateContainer(const std::string& path) = 0;
    virtual int WriteToContainer(const CPacket& packet) = 0;
    virtual int FinishContainer() = 0;

    virtual bool CanBeginRecording(const CPacket& packet) const = 0;
    virtual bool CanBeginPart(const CPacket& packet) const { return CanBeginRecording(packet); }
    // Whether the container holds a stream that has sound and no video.
    virtual bool HoldsSoundAlone() const { return true; }
    // Nothing for a packet that has no say in the format.
    virtual std::optional<Format> FormatOf(const CPacket& packet) const = 0;
    // Whether the container needs a new part at the next chance, whatever the owner asked for.
    virtual bool IsNearlyFull() const { return false; }
    // Before a part is closed for a split that was due; with the part's format when a change of that is the cause.
    virtual void OnSplit(const std::optional<Format>& /*replaced*/) {}

    const std::string& CurrentPath() const { return m_path; }

private:
    void FinalRelease() override;
    int OpenFile(const std::string& path);
    int AwaitKeyFrame(const CPacket& packet);
    bool IsSoundOnly() const;
    int Store(const CPacket& packet);
    int CloseFile(int reasonBit);
    // The name that a closed file has now.
    std::string NameClosedFile(const std::string& path, int result) const;
    void EmitClosed(const std::string& path, int result, int reasonBit);
    void NoteFormat(const CPacket& packet);
    bool IsSplitDue(const CPacket& packet);
    int SplitIfDue(const CPacket& packet);
    int StartNextPart(bool isForced);
    std::string NextFileName(bool isForced);

    std::string m_firstPath;
    uint32_t m_splitMegabytes = 0;
    uint32_t m_splitSeconds = 0;
    KXNaming m_naming = KXNaming::ByTime;
    bool m_numberedNames = false;
    bool m_unfinishedNames = false;
    int m_partNumber = 1;
    bool m_awaitsKeyFrame = true;
    // The sound that came while no video has come at all, and whether the recording is of sound alone.
    std::vector<KXPtr<CPacket>> m_heldSound;
    bool m_hasVideo = false;
    bool m_isSoundOnly = false;
    std::optional<Format> m_format;
    std::optional<Format> m_replacedFormat;

    // Of the open file, by its final name; the path is empty while there is none.
    std::string m_path;
    CKXTime m_openTime;
    uint64_t m_payloadBytes = 0;
    std::optional<int64_t> m_startMs;
};
