#pragma once

#include "KXAudio/SoundClock.h"
#include "KXAudio/StandingBacklog.h"
#include "KXAudio/WaveDevice.h"
#include "KXMedia/KXAudio.h"
#include "KXMedia/KXShared.h"
#include "kxbase/KXThread.h"

#include <optional>

// Its thread runs, and the device is open, only while it has a user.
class IAudioPlay final : public KXShared<IAudioPlay, IKXAudioPlay> {
public:
    explicit IAudioPlay(WaveOutput::Opener openDevice = WaveOutput::Open) : m_openDevice(std::move(openDevice)) {}
    ~IAudioPlay() override { Detach(nullptr); }

    int Attach(void* user) override;
    int Detach(void* user) override;
    int PlayPacket(void* user, const CPacket* packet) override;
    int SetVolume(int percent) override;
    int GetPlayingTime(void* user, CKXTime& time) override;

private:
    void OnThread(const CKXMessageT* message, uint64_t tick, int* wait);
    void OpenDevice();
    int ApplyVolume();
    void FeedOutput();
    bool HasCushion();
    void DropSound();
    // The oldest first, of m_sound and then of the sound that comes next.
    void DropSamples(size_t count);
    void CutStandingBacklog();
    // Of m_sound, for one of the device's buffers.
    size_t BufferBytes() const;
    // Of m_sound.
    size_t BufferedSamples() const;
    int64_t DurationUs(size_t bytes) const;
    // The packet's sound lands in m_sound after `bufferedBytes`, its first `skippedBytes` left out.
    void NoteTime(const CPacket& packet, size_t skippedBytes, size_t bufferedBytes);

    const WaveOutput::Opener m_openDevice;

    // Taken before m_deviceLock. The thread never takes it, so it can be held while the thread is joined.
    CKXMutex m_threadLock;
    std::unique_ptr<CKXThreadWorker> m_thread;

    CKXMutex m_deviceLock;
    std::unique_ptr<WaveOutput> m_device;
    // The last one has the loudspeaker.
    std::vector<void*> m_users;
    std::vector<uint8_t> m_sound;
    // Of the sound still to come, what a cut did not find in m_sound.
    size_t m_bytesToSkip = 0;
    // Of the first sample in m_sound, in microseconds of the calendar: unknown for sound without times.
    std::optional<int64_t> m_soundStartUs;
    SoundClock m_clock;
    StandingBacklog m_backlog;
    // While the device has nothing to play and sound piles up for it.
    std::optional<uint64_t> m_idleSince;
    // Since the newest user came.
    bool m_hasPlayed = false;
    int m_soundCodec = kCodecNone;
    int m_volumePercent = 50;
};
