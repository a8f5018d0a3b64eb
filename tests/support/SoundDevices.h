// Wave devices for IAudioCap and IAudioPlay that a test speaks into and listens to. Each must outlive its user.
#pragma once

#include "KXAudio/WaveDevice.h"
#include "kxbase/KXMutex.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace test {

class Microphone {
public:
    WaveInput::Opener Opener();

    // One buffer.
    void Say(std::vector<int16_t> samples);
    // All that was said has been read and dealt with.
    bool IsDrained() const { return m_unfinished == 0; }
    bool IsOpen() const { return m_isOpen; }

    std::atomic<bool> isPluggedIn = true;

private:
    class Device;

    CKXMutex m_lock;
    std::deque<std::vector<int16_t>> m_buffers;
    std::atomic<int> m_unfinished = 0;
    std::atomic<bool> m_isOpen = false;
};

class Loudspeaker {
public:
    WaveOutput::Opener Opener();

    // The bytes of all samples so far.
    std::string Heard() const;
    bool IsOpen() const { return m_isOpen; }

    std::atomic<bool> isFull = false;
    // Unless set, it is always busy playing what came before.
    std::atomic<bool> isIdle = false;
    std::atomic<int> volume = 0;

private:
    class Device;

    mutable CKXMutex m_lock;
    std::string m_heard;
    std::atomic<bool> m_isOpen = false;
};

// Plays what it is given in real time, by the one clock, and tells which sample is playing.
class PacedLoudspeaker {
public:
    WaveOutput::Opener Opener();

    // Nothing while it has nothing to play.
    std::optional<int16_t> Playing() const;
    // How often it ran dry after it had begun.
    int Underruns() const;
    bool IsOpen() const { return m_isOpen; }

    // How long after a buffer has played its device tells that it is done, as one whose driver's thread is kept waiting
    // on a busy machine: its buffers count as queued, and are not free, until then.
    std::atomic<uint64_t> tellsLateUs = 0;

private:
    class Device;

    // Drops the buffers that have been played by now.
    void Advance() const;
    // Those played, or playing, and not yet told done.
    size_t Queued() const;

    mutable CKXMutex m_lock;
    mutable std::deque<std::vector<int16_t>> m_queue;
    // When each buffer that has played but is not yet told done ended.
    mutable std::deque<uint64_t> m_untold;
    // When the front of the queue began to play.
    mutable uint64_t m_frontStartUs = 0;
    mutable int m_underruns = 0;
    bool m_hasBegun = false;
    std::atomic<bool> m_isOpen = false;
};

} // namespace test
