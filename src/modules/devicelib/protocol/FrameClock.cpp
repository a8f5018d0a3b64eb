#include "devicelib/protocol/FrameClock.h"

namespace GX_LIB {

void FrameClock::OnKeyFrame(DvrPackedTime time, int frameRate)
{
    const bool reachesGate = m_gateTime && time >= *m_gateTime;
    if (m_time == 0 || reachesGate) {
        m_time = time;
        m_milliseconds = 0;
    } else {
        Advance();
    }
    if (reachesGate)
        m_gateTime.reset();
    if (frameRate > 0)
        m_intervalMs = 1000 / frameRate;
}

void FrameClock::Advance()
{
    constexpr int kSecondsPerDay = 24 * 3600;
    if (m_time == 0)
        return;
    m_milliseconds += m_intervalMs;
    if (m_milliseconds < 1000)
        return;

    SdkDateTime time = UnpackTime(m_time);
    time.second += m_milliseconds / 1000;
    m_milliseconds %= 1000;
    // Within a day the date stays as the device gave it, even one that no calendar has.
    const int ofDay = (time.hour * 60 + time.minute) * 60 + time.second;
    if (ofDay < kSecondsPerDay)
        m_time = PackTime({time.year, time.month, time.day, ofDay / 3600, ofDay / 60 % 60, ofDay % 60});
    else
        m_time = PackTime(FromSeconds(ToSeconds(time)));
}

} // namespace GX_LIB
