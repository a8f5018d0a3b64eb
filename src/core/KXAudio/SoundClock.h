// Which moment of its stream the loudspeaker plays, so that the picture of that moment can be shown with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

// Knows the time of each buffer that the device holds. The device tells only which buffers it has finished, so the
// one that it plays is taken to have begun when those before it would have ended, as near to that as the looks at the
// device allow; or when it was written to a device that had nothing else. Stream times are microseconds of the
// calendar; ticks are microseconds.
class SoundClock {
public:
    // Before each write: the buffers that the device has not played to their end.
    void Observe(size_t queuedBuffers, uint64_t nowUs);
    // A buffer went to the device, with the time of its first sample if the sound has one.
    void OnWritten(std::optional<int64_t> startUs, uint64_t nowUs);
    // What the device still holds belongs to sound whose times do not count, as another user's.
    void Forget();
    // The device has nothing, as when it is opened or closed.
    void Clear() { m_buffers.clear(); }

    // Of the sample playing now; none while the device plays nothing, or nothing of a known time.
    std::optional<int64_t> PlayingUs(uint64_t nowUs) const;

private:
    std::deque<std::optional<int64_t>> m_buffers;
    uint64_t m_frontSinceUs = 0;
    uint64_t m_lastLookUs = 0;
};
