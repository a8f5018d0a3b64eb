// How much of the sound waiting for the loudspeaker is delay that no longer guards against anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// Sound that comes in bursts drains between them, so the least that waits over a while is what the bursts never
// needed. Left there, it is a delay that stays for good, as after a stall whose backlog arrives at once while new sound
// comes as fast as it plays. Ticks are microseconds.
class StandingBacklog {
public:
    // How long the least must stay above the bound before it is cut.
    static constexpr uint64_t kWatchUs = 500'000;
    // What is kept of the least, 80 ms: up to a device buffer's worth may wait unwritten while the device plays out
    // what it has, and the next packet may come a little late.
    static constexpr size_t kKeptSamples = 640;
    // The least may rise this far above what is kept before it is cut, 300 ms: a stall's backlog is cut, while the
    // start's cushion and what a busy machine's jitter leaves are not, as a cut is heard.
    static constexpr size_t kToleratedSamples = 2400;

    // `queuedBuffers`: those that the device has not played to their end; `bufferedSamples`: those not yet written to
    // it. Gives the samples to drop, the oldest first, once a watch has ended.
    size_t Observe(size_t queuedBuffers, size_t bufferedSamples, uint64_t nowUs);
    // The device starts again, or other sound begins.
    void Restart() { m_watchStartUs.reset(); }
    // Only a backlog that a stall left is cut: a source may send its sound ahead of time for good, and a cut is heard.
    void ExpectStallBacklog() { m_isArmed = true; }
    void Disarm() { m_isArmed = false; }

private:
    // The device tells only which buffers it has finished, so the one that it plays is taken to have begun when the
    // one before it was seen to finish. Seen late, it is taken for fuller than it is, which keeps more, never less.
    size_t DeviceSamples(size_t queuedBuffers, uint64_t nowUs);

    std::optional<uint64_t> m_watchStartUs;
    bool m_isArmed = false;
    size_t m_least = 0;
    size_t m_queuedBuffers = 0;
    uint64_t m_frontSinceUs = 0;
};
