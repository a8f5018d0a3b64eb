#pragma once

#include "KXCodec/VideoDecoderFFMPEG.h"
#include "KXMedia/KXVideoCodec.h"
#include "kxbase/KXThread.h"

#include <atomic>

// The workers of all video decoders and picture codecs.
std::shared_ptr<CKXThreadPool> AcquireDecoderPool();

class IVideoDecoder final : public IKXDecoderVideo {
public:
    IVideoDecoder();
    ~IVideoDecoder() override;

    int FlushHeld() override { return IsBusy() ? kFull : kOk; }
    int Decode(CPacket* packet, bool display) override;
    bool IsBusy() const override;
    bool AwaitsRoom() const override { return m_awaitsRoom; }
    int Snapshot(KXPtr<CPacket>& picture, int format) override;
    int Flush() override;
    int SetStrategy(int strategy) override { return ChangeOption(m_options.strategy, strategy); }
    int SetThreadCount(int count) override { return ChangeOption(m_options.threadCount, count); }
    // Decoding is in software either way, but a change still reopens the decoder.
    int SetOption(bool allowHardware) override { return ChangeOption(m_options.allowHardware, allowHardware); }
    void SetReadyCallback(void* user, KXSignalCallback callback) override;

private:
    struct Options {
        int strategy = 1;
        int threadCount = 0;
        int allowHardware = false;

        bool operator==(const Options&) const = default;
    };

    int ChangeOption(int& option, int value);
    void Step(const CKXMessageT* message, uint64_t tick, int* wait);
    void TakePending();
    void ReopenFor(const CPacket& keyFrame);
    bool DecodeWorkingFrame(CKXFrame& decoded);

    // Held only for a hand-over, so that feeding and snapshots never wait for decoding. It is the innermost lock.
    mutable CKXMutex m_pendingLock;
    KXPtr<CPacket> m_heldSmartPacket;
    CKXFrame m_pending;
    KXPtr<CKXPacketPIC> m_lastPicture;
    Options m_options;

    // Held around every call into FFmpeg.
    CKXMutex m_decoderLock;
    IVideoDecoderFFMPEG m_ffmpeg;
    VideoDecoderSettings m_openSettings;
    Options m_openOptions;
    std::atomic<bool> m_awaitsRoom = false;

    // These two belong to the worker.
    CKXFrame m_working;
    bool m_mayHaveOutput = false;

    IKXSignal m_ready;
    const std::shared_ptr<CKXThreadPool> m_pool = AcquireDecoderPool();
};
