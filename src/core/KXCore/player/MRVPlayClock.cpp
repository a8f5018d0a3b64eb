/*
 * Computes the time from a base time and the scaled real time since the base tick, so that
 * rounding does not add up from pass to pass. Resync moves the base when the clock and the slowest
 * player have drifted apart.
 */
#include "KXCore/player/MRVPlayClock.h"

#include <utility>

namespace {

constexpr uint64_t kResyncIntervalUs = 500'000;
// A lead this small is left alone, so that the clock runs smoothly.
constexpr int64_t kToleratedLeadMs = 10;
// A lead this large is given up at once; a smaller one by half.
constexpr int64_t kHopelessLeadMs = 2000;

} // namespace

void MRVPlayClock::Set(const CKXTime& time, uint64_t now)
{
    m_time = m_baseTime = time;
    m_baseTick = m_resyncTick = now;
}

void MRVPlayClock::SetSpeed(int speed)
{
    // Without a new base, all the time since the old one would count at the new speed.
    if (std::exchange(m_speed, speed) != speed)
        ResetBase();
}

void MRVPlayClock::Advance(const MRVPlayPosition& slowest, bool paused, uint64_t now)
{
    // While paused the base tick moves along, so the pause does not count as played time.
    if (paused || m_baseTick == 0 || slowest.shownTick == 0 || !m_baseTime.IsSet())
        Set(slowest.time, now);
    else if (!Resync(slowest, now))
        m_time = Moved(m_baseTime, PlayedMsSince(m_baseTick, now));
}

bool MRVPlayClock::Resync(const MRVPlayPosition& slowest, uint64_t now)
{
    if (now - m_resyncTick <= kResyncIntervalUs || m_time == slowest.time)
        return false;

    const CKXTime position = Moved(slowest.time, PlayedMsSince(slowest.shownTick, now));
    const int64_t lead = CKXTime::DiffMilliseconds(m_time, position) * (m_forward ? 1 : -1);
    if (lead >= 0 && lead <= kToleratedLeadMs)
        return false;

    // A lead of 300 ms leaves the clock 150 ms ahead of the player; a lead of 2500 ms, or a clock
    // that is behind, goes to the player's position.
    Set(lead > 0 && lead < kHopelessLeadMs ? Moved(position, lead / 2) : position, now);
    return true;
}

bool MRVPlayClock::IsAhead(const CKXTime& frameTime, bool forward) const
{
    return m_time.IsSet() && frameTime.IsSet() && (forward ? frameTime > m_time : frameTime < m_time);
}

CKXTime MRVPlayClock::Moved(CKXTime time, int64_t milliseconds) const
{
    if (m_forward)
        time.AddMilliseconds(uint32_t(milliseconds));
    else
        time.SubMilliseconds(uint32_t(milliseconds));
    return time;
}

int64_t MRVPlayClock::PlayedMsSince(uint64_t tick, uint64_t now) const
{
    return ScaleBySpeed(int64_t(now - tick), m_speed) / 1000;
}
