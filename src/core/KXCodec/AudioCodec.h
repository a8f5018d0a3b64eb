#pragma once

#include "KXCodec/CodecFFMPEG.h"
#include "KXCodec/Resampler.h"
#include "KXMedia/KXAudio.h"
#include "kxbase/KXThread.h"

#include <deque>
#include <optional>

// What an audio frame's header says of its stream.
struct AudioInput {
    int codec = kCodecNone;
    int sampleRate = 0;
    // Only ever compared: some sources put other things than the channel count here.
    int channels = 0;

    bool operator==(const AudioInput&) const = default;
};

class IAudioCodecFFMPEG final : public ICodecFFMPEG {
public:
    int Open(bool isEncoder, const AudioInput& input);
    int Decode(const CPacket& packet, KXPtr<CPacket>& pcm);
    // kFailed also while less than one AAC frame of sound has come.
    int Encode(const CPacket& packet, KXPtr<CPacket>& aac);

private:
    int OpenDecoder(int codec);
    int OpenEncoder(int codec);
    bool SendBufferedFrame();

    std::optional<Resampler> m_resampler;
    std::vector<uint8_t> m_unencoded;
};

class IAudioCodec final : public IKXAudioCodec {
public:
    ~IAudioCodec() override { Close(); }

    int Open(bool encoder) override;
    int Close() override;
    int Decode(CPacket* packet) override;
    bool IsBusy() const override;
    int Convert(const CPacket* packet, KXPtr<CPacket>& pcm) override;

private:
    void Step(const CKXMessageT* message, uint64_t tick, int* wait);
    // The oldest pending packet, and whether it is to be encoded.
    std::optional<std::pair<KXPtr<CPacket>, bool>> TakePending();
    int Code(const CPacket& packet, bool encode, KXPtr<CPacket>& result);

    // The two locks are never held together.
    mutable CKXMutex m_pendingLock;
    // In their order: a packet of AAC holds one frame, and a camera sends several at once.
    std::deque<KXPtr<CPacket>> m_pending;
    bool m_isEncoder = false;
    std::shared_ptr<CKXThreadPool> m_pool;

    CKXMutex m_codecLock;
    IAudioCodecFFMPEG m_ffmpeg;
    std::pair<bool, AudioInput> m_openFor;
};
