#pragma once

#include "kxbase/KXMutex.h"
#include "kxbase/KXPacket.h"
#include "kxbase/KXTime.h"

// Lets a play that was cut off go on with the frame after the last one passed on. A device dates only its key frames,
// to the second, and the library counts on from there; so a frame that is sent again need not carry the time that it
// had, and is known by its payload instead.
//
// Passes runs on the library's delivery thread; the others run while no play delivers.
class CResumePoint {
public:
    // Whether the frame is new. Each one that is, is remembered.
    bool Passes(CPacket& frame);
    // Starts looking for the last frame passed on, and gives the time from which to play again: a little before that
    // frame, in the direction of play. Unset when no video has passed yet.
    CKXTime Arm(bool backward);
    void Clear();

private:
    bool IsSentAgain(const CPacket& frame);
    bool IsPastLastVideo(const CPacket& frame) const;

    CKXMutex m_lock;
    KXPtr<CPacket> m_lastVideo;
    // Audio and other frames since the last video frame.
    int m_othersSince = 0;
    bool m_backward = false;
    bool m_isSkipping = false;
    bool m_hasFoundLastVideo = false;
    int m_othersToSkip = 0;
};
