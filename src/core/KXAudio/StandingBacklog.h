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
    // what it has, and the next packet may come a little late. Sound in bursts keeps more: as much as it has been seen
    // to drain between them.
    static constexpr size_t kKeptSamples = 640;
    // What the bursts have been seen to need shrinks by this much a watch, 10 ms a second, once they need less.
    static constexpr size_t kDrainDecaySamples = 40;
    // The least may rise this far above what is kept before it is cut, 300 ms: a stall's backlog is cut, while the
    // start's cushion and what a busy machine's jitter leaves are not, as a cut is heard.
    static constexpr size_t kToleratedSamples = 2400;

    // `queuedBuffers`: those that the device has not played to their end; `bufferedSamples`: those not yet written to
    // it. Gives the samples to drop, the oldest first, once a watch has ended.
    size_t Observe(size_t queuedBuffers, size_t bufferedSamples, uint64_t nowUs);
    // The device starts again, or other sound begins.
    void Restart()
    {
        m_watchStartUs.reset();
        m_lastDrain = 0;
    }
    // Only a backlog that a stall left is cut: a source may send its sound ahead of time for good, and a cut is heard.
    void ExpectStallBacklog() { m_isArmed = true; }
    // Other sound begins, whose bursts are yet to be seen.
    void Disarm()
    {
        m_isArmed = false;
        m_burstDrain = m_lastDrain = 0;
    }

private:
    // The device tells only which buffers it has finished, so the one that it plays is taken to have begun when the
    // one before it was seen to finish. Seen late, it is taken for fuller than it is, which keeps more, never less.
    size_t DeviceSamples(size_t queuedBuffers, uint64_t nowUs);

    // A watch ends with its least, and how far what waits drained in it.
    void EndWatch(size_t waiting, uint64_t nowUs);

    std::optional<uint64_t> m_watchStartUs;
    bool m_isArmed = false;
    size_t m_least = 0;
    size_t m_most = 0;
    // What waited most since the last watch began, and how far it has drained since in this watch. Sound that piles
    // up, as a stall's backlog arriving, does not drain.
    size_t m_peak = 0;
    size_t m_drain = 0;
    // The most that waiting has drained in a watch of late, as bursts drain it between them: never cut.
    size_t m_burstDrain = 0;
    // Of the last watch: it counts once the device has played on after it, as a stall drains the device too.
    size_t m_lastDrain = 0;
    size_t m_queuedBuffers = 0;
    uint64_t m_frontSinceUs = 0;
};
