#pragma once

#include "KXAudio/WaveDevice.h"
#include "KXMedia/KXAudio.h"
#include "KXMedia/KXShared.h"
#include "kxbase/KXThread.h"

// Records for as long as it exists, and keeps trying while there is no microphone.
class IAudioCap final : public KXShared<IAudioCap, IKXAudioCapture> {
public:
    explicit IAudioCap(WaveInput::Opener openDevice = WaveInput::Open);
    ~IAudioCap() override;

    const char* GetType() const override { return "audio"; }
    int Open(const CKXUrl*, int, int, int) override { return kOk; }
    int Close() override { return kOk; }
    int SetCodec(int codec) override;
    int SetActive(bool active) override;

private:
    void OnThread(const CKXMessageT* message, uint64_t tick, int* wait);
    void Accumulate(std::span<const int16_t> samples);
    void EmitWholePackets();

    const WaveInput::Opener m_openDevice;
    std::atomic<int> m_codec = kCodecG711A;
    std::atomic<bool> m_isActive = true;

    // These belong to the thread.
    std::unique_ptr<WaveInput> m_device;
    std::vector<uint8_t> m_sound;
    int m_soundCodec = kCodecG711A;

    // A subscriber may release the object on this thread, which then ends after it.
    const std::shared_ptr<CKXThreadWorker> m_thread;
};
