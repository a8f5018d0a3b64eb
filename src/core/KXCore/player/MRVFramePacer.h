#pragma once

#include "kxbase/KXPacket.h"

// Tells when the frames of a recording are due. The frames after a base keep their own times; from the next key frame
// on they come evenly, at the interval that the group before had. Ticks are microseconds.
class MRVFramePacer {
public:
    // The next frame is due at once, and becomes the base.
    void Restart() { m_framesSinceBase = 0; }
    // 0 when the frame is due.
    uint64_t TimeUntilDue(const CPacket& frame, int speed, uint64_t now) const;
    // With `skipGaps`, an interval of more than two frame times is taken for a gap in the recording.
    void OnShown(const CPacket& frame, bool skipGaps, uint64_t now);

private:
    uint64_t DistanceUs(const CPacket& frame) const;
    uint64_t MeasureInterval(const CPacket& keyFrame, bool skipGaps) const;

    CKXTime m_baseTime = CKXTime::FromPacked(0);
    uint64_t m_baseTick = 0;
    uint64_t m_interval = 0; // 0 until measured
    uint32_t m_framesSinceBase = 0;
};
