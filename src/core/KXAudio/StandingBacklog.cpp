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
        m_least = waiting;
        return 0;
    }
    m_least = std::min(m_least, waiting);
    if (nowUs - *m_watchStartUs < kWatchUs)
        return 0;
    const size_t least = std::exchange(m_least, waiting);
    m_watchStartUs = nowUs;
    if (!m_isArmed || least <= kKeptSamples + kToleratedSamples)
        return 0;
    m_isArmed = false;
    return least - kKeptSamples;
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
