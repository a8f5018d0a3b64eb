/*
 * Measures whether a stream delivers the video packets that its frame rate promises. Count
 * restarts the window when codec, size or rate changes, and judges the total once the window
 * expires. One lock covers the whole state.
 */
#include "KXPanel/NetworkCheck.h"

#include "kxbase/KXPacket.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kRateTolerance = 0.1;

} // namespace

void NetworkCheck::Configure(int windowMs, int percent)
{
    const CKXGuard guard(m_lock);
    m_state.percent = percent;
    // Starting a view resets the check, so a page can only configure a stream that may be running already.
    if (std::exchange(m_state.windowMs, windowMs) != windowMs) {
        // The count belongs to the old window, so both restart.
        m_state.frames = 0;
        m_state.window.Set(uint32_t(windowMs));
    }
}

void NetworkCheck::Reset()
{
    const CKXGuard guard(m_lock);
    m_state = {};
}

bool NetworkCheck::Count(const CPacket& packet)
{
    if (!packet.IsVideoFrame())
        return false;

    const CKXGuard guard(m_lock);
    State& state = m_state;
    const KXSize size{packet.GetWidth(), packet.GetHeight()};
    if (packet.GetMediaType() != state.codec || size != state.size ||
        std::abs(packet.GetFrameRate() - state.frameRate) > kRateTolerance) {
        state.codec = packet.GetMediaType();
        state.size = size;
        state.frameRate = packet.GetFrameRate();
        state.frames = 0;
        state.window.Set(uint32_t(state.windowMs));
    }

    ++state.frames;
    if (!state.window.IsExpired(true))
        return false;
    // With a duration of 10000 ms, 25 frames a second and 85 percent, 250 packets are expected and
    // the threshold is 212.5, cut to 212: 211 packets give true, 212 give false.
    const double expected = float(state.window.GetDuration()) * state.frameRate / 1000.0;
    return std::exchange(state.frames, 0) < int64_t(expected * (state.percent / 100.0));
}

KXSize NetworkCheck::StreamSize() const
{
    const CKXGuard guard(m_lock);
    return m_state.size;
}
