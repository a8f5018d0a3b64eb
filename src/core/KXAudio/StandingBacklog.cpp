#include "KXAudio/StandingBacklog.h"

#include "KXAudio/WaveDevice.h"
#include "KXMedia/KXAudio.h"

#include <algorithm>
#include <utility>

namespace {
constexpr uint64_t kUsPerSecond = 1'000'000;
} // namespace

size_t StandingBacklog::Observe(size_t queuedBuffers, size_t bufferedSamples, uint64_t nowUs)
{
    const size_t waiting = DeviceSamples(queuedBuffers, nowUs) + bufferedSamples;
    if (!m_watchStartUs) {
        m_watchStartUs = nowUs;
        m_least = m_most = m_peak = waiting;
        m_drain = 0;
        return 0;
    }
    m_least = std::min(m_least, waiting);
    m_most = std::max(m_most, waiting);
    m_peak = std::max(m_peak, waiting);
    m_drain = std::max(m_drain, m_peak - waiting);
    if (nowUs - *m_watchStartUs < kWatchUs)
        return 0;
    const size_t least = m_least;
    EndWatch(waiting, nowUs);
    const size_t kept = std::max(kKeptSamples, m_burstDrain);
    if (!m_isArmed || least <= kept + kToleratedSamples)
        return 0;
    m_isArmed = false;
    // What waits drops at once: the next watch begins with what is left.
    m_watchStartUs.reset();
    return least - kept;
}

void StandingBacklog::EndWatch(size_t waiting, uint64_t nowUs)
{
    m_burstDrain = std::max(m_lastDrain, m_burstDrain - std::min(m_burstDrain, kDrainDecaySamples));
    m_lastDrain = m_drain;
    // A drain that began in this watch may end in the next.
    m_peak = m_most;
    m_watchStartUs = nowUs;
    m_least = m_most = waiting;
    m_drain = 0;
}

size_t StandingBacklog::DeviceSamples(size_t queuedBuffers, uint64_t nowUs)
{
    if (queuedBuffers < m_queuedBuffers || (m_queuedBuffers == 0 && queuedBuffers > 0))
        m_frontSinceUs = nowUs;
    m_queuedBuffers = queuedBuffers;
    if (queuedBuffers == 0)
        return 0;
    const uint64_t played = (nowUs - m_frontSinceUs) * kAudioSampleRate / kUsPerSecond;
    return queuedBuffers * kWaveBufferSamples - std::min<uint64_t>(played, kWaveBufferSamples - 1);
}
