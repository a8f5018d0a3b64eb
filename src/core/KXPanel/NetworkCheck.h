#pragma once

#include "KXMedia/KXGeometry.h"
#include "kxbase/KXMutex.h"
#include "kxbase/KXTime.h"

class CPacket;

// Counts a stream's video packets against the frame rate that they claim. Safe on any thread.
class NetworkCheck {
public:
    static constexpr int kDefaultWindowMs = 10000;
    static constexpr int kDefaultPercent = 85;

    // A new length starts a new window.
    void Configure(int windowMs, int percent);
    // Forgets the stream and the configuration.
    void Reset();

    // True when this packet ends a window in which too few arrived.
    bool Count(const CPacket& packet);
    // Empty until a video packet has been counted.
    KXSize StreamSize() const;

private:
    struct State {
        int windowMs = kDefaultWindowMs;
        int percent = kDefaultPercent;
        int codec = 0;
        KXSize size;
        float frameRate = 0;
        int64_t frames = 0;
        CKXTimeout window;
    };

    mutable CKXMutex m_lock;
    State m_state;
};
