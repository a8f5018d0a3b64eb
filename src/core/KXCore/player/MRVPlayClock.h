#pragma once

#include "KXCore/player/PlayerState.h"
#include "kxbase/KXTime.h"

// Where a file player stands, and the tick (in microseconds) at which it showed that frame; 0 before it has shown one.
struct MRVPlayPosition {
    CKXTime time = CKXTime::FromPacked(0);
    uint64_t shownTick = 0;
};

// The common play position of synchronised players. It runs by itself, and twice a second is pulled towards the
// player that is furthest behind. Its owner locks it. Ticks are microseconds.
class MRVPlayClock {
public:
    void Set(const CKXTime& time, uint64_t now);
    // Makes the next Advance start from the players' position.
    void ResetBase() { m_baseTick = 0; }
    void Advance(const MRVPlayPosition& slowest, bool paused, uint64_t now);

    const CKXTime& GetTime() const { return m_time; }
    bool IsAhead(const CKXTime& frameTime, bool forward) const;

    int GetSpeed() const { return m_speed; }
    void SetSpeed(int speed);
    void SetDirection(int direction) { m_forward = direction != kPlayBackward; }

private:
    bool Resync(const MRVPlayPosition& slowest, uint64_t now);
    CKXTime Moved(CKXTime time, int64_t milliseconds) const;
    int64_t PlayedMsSince(uint64_t tick, uint64_t now) const;

    int m_speed = 1;
    bool m_forward = true;
    CKXTime m_time = CKXTime::FromPacked(0);
    CKXTime m_baseTime = CKXTime::FromPacked(0);
    uint64_t m_baseTick = 0;
    uint64_t m_resyncTick = 0;
};
