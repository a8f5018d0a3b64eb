#pragma once

#include "KXMedia/KXAudio.h"
#include "KXRecord/writer/AviMuxer.h"
#include "KXRecord/writer/LocalFileW.h"

// Video as it arrives, and sound as PCM. AAC is not stored.
class CKXAviFileW final : public IKXLocalFileW {
public:
    // Leaves room for the frames up to the next key frame.
    static constexpr uint64_t kPartLimit = CAVIconv::kLargestFile - (128 << 20);

    explicit CKXAviFileW(uint64_t partLimit = kPartLimit) : m_partLimit(partLimit) {}

    const char* GetType() const override { return "avi"; }
    int Close() override;

private:
    int CreateContainer(const std::string& path) override { return m_muxer.Open(path); }
    int WriteToContainer(const CPacket& packet) override;
    int FinishContainer() override { return m_muxer.Close(); }
    bool CanBeginRecording(const CPacket& packet) const override { return packet.IsKeyKind(); }
    bool CanBeginPart(const CPacket& packet) const override { return packet.GetKind() == kFrameKey; }
    // Its sound is timed by its video.
    bool HoldsSoundAlone() const override { return false; }
    std::optional<Format> FormatOf(const CPacket& packet) const override;
    bool IsNearlyFull() const override { return m_muxer.Size() >= m_partLimit; }
    void OnSplit(const std::optional<Format>& replaced) override;

    int ConvertAudio(const CPacket& packet);

    const uint64_t m_partLimit;
    CAVIconv m_muxer;
    KXPtr<IKXAudioCodec> m_audioConverter;
};
