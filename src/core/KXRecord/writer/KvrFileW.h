#pragma once

#include "KXRecord/writer/LocalFileW.h"
#include "os/File.h"

// A ".kvr" file is its frames back to back, so it stays readable wherever it is cut off.
class CKXKvrFileW final : public IKXLocalFileW {
public:
    const char* GetType() const override { return "kvr"; }
    int Write(const CPacket* packet) override;
    int Close() override;

private:
    int CreateContainer(const std::string& path) override;
    int WriteToContainer(const CPacket& packet) override;
    int FinishContainer() override;
    bool CanBeginRecording(const CPacket& packet) const override;
    std::optional<Format> FormatOf(const CPacket& packet) const override;

    os::File m_file;
    uint64_t m_size = 0;
    // Once the stream has shown a video frame, a picture in it is a snapshot.
    bool m_isVideoStream = false;
};
