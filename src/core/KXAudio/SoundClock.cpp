#include "KXAudio/SoundClock.h"

#include "KXAudio/WaveDevice.h"
#include "KXMedia/KXAudio.h"

#include <algorithm>

namespace {
constexpr uint64_t kBufferUs = uint64_t(kWaveBufferSamples) * 1'000'000 / kAudioSampleRate;
} // namespace

void SoundClock::Observe(size_t queuedBuffers, uint64_t nowUs)
{
    if (queuedBuffers < m_buffers.size()) {
        const size_t finished = m_buffers.size() - queuedBuffers;
        m_buffers.erase(m_buffers.begin(), m_buffers.begin() + ptrdiff_t(finished));
        // Had the device played on without a break, the front began as those before it ended. It began after the last
        // look, which found them playing, and less than a buffer ago.
        const uint64_t earliest = std::max(m_lastLookUs, nowUs - std::min(nowUs, kBufferUs));
        m_frontSinceUs = std::clamp(m_frontSinceUs + finished * kBufferUs, earliest, nowUs);
    }
    m_lastLookUs = nowUs;
}

void SoundClock::OnWritten(std::optional<int64_t> startUs, uint64_t nowUs)
{
    if (m_buffers.empty())
        m_frontSinceUs = m_lastLookUs = nowUs;
    m_buffers.push_back(startUs);
}

void SoundClock::Forget()
{
    std::fill(m_buffers.begin(), m_buffers.end(), std::nullopt);
}

std::optional<int64_t> SoundClock::PlayingUs(uint64_t nowUs) const
{
    if (m_buffers.empty() || !m_buffers.front())
        return std::nullopt;
    // A front that seems to play for longer than it lasts was seen late to have begun.
    return *m_buffers.front() + int64_t(std::min(nowUs - m_frontSinceUs, kBufferUs - 1));
}
