/*
 * Turns a frame's distance from a base frame into the real time at which it is due. TimeUntilDue
 * changes nothing; OnShown has to follow for each frame shown, since it counts the frames and
 * moves the base at key frames.
 */
#include "KXCore/player/MRVFramePacer.h"

#include "KXCore/player/PlayerState.h"

uint64_t MRVFramePacer::TimeUntilDue(const CPacket& frame, int speed, uint64_t now) const
{
    if (m_framesSinceBase == 0)
        return 0;

    const uint64_t distance = m_interval ? m_interval * m_framesSinceBase : DistanceUs(frame);
    // The real time that a stretch takes is that stretch at the opposite speed.
    const uint64_t due = m_baseTick + uint64_t(ScaleBySpeed(int64_t(distance), -int64_t(speed)));
    return due > now ? due - now : 0;
}

void MRVFramePacer::OnShown(const CPacket& frame, bool skipGaps, uint64_t now)
{
    if (m_framesSinceBase != 0 && !frame.IsKeyKind()) {
        ++m_framesSinceBase;
        return;
    }
    m_interval = m_framesSinceBase == 0 ? 0 : MeasureInterval(frame, skipGaps);
    m_baseTime = frame.GetTime();
    m_baseTick = now;
    m_framesSinceBase = 1;
}

uint64_t MRVFramePacer::DistanceUs(const CPacket& frame) const
{
    return uint64_t(std::abs(CKXTime::DiffMilliseconds(frame.GetTime(), m_baseTime))) * 1000;
}

uint64_t MRVFramePacer::MeasureInterval(const CPacket& keyFrame, bool skipGaps) const
{
    constexpr uint64_t kImplausibleUs = 5'000'000;
    constexpr uint64_t kFallbackUs = 2'000'000;

    // A key frame 2 s after the base, with 50 frames counted, gives 2,000,000 / 50 = 40,000 us.
    uint64_t interval = DistanceUs(keyFrame) / m_framesSinceBase;
    // A base with no other frame before the next key frame keeps its long interval, however far
    // apart the two are.
    if (interval > kImplausibleUs && m_framesSinceBase > 1)
        interval = kFallbackUs;

    if (const float rate = keyFrame.GetFrameRate(); skipGaps && rate > 0) {
        const auto frameTime = uint64_t(1'000'000 / rate);
        if (interval > 2 * frameTime)
            interval = frameTime;
    }
    return interval;
}
