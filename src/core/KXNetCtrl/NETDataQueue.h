#pragma once

#include "kxbase/KXMutex.h"
#include "kxbase/KXPacket.h"
#include "kxbase/KXResult.h"

#include <memory>
#include <optional>

enum KXQueueKind : int {
    kQueueRealTime = 0, // hands out at once, and drops frames when the decoder is behind
    kQueuePaced = 1,    // keeps every frame, and hands it out by its time stamp
    kQueueDelay = 2,    // a jitter buffer
    kQueueWeakLink = 3,
    kQueueNormal = 4, // hands out at the frame rate of the headers
};

// Stands between the socket thread and the decoder of a live player: decides what is kept, what is dropped, and when
// a packet is due. Packets are never copied. A new queue runs. Safe on any thread.
class INETDataQueue : public CKXObject {
public:
    // Forgets everything, the key frame too.
    virtual int Clear() = 0;
    virtual int Reset() { return kOk; }
    virtual int SetRun(bool run) = 0;
    // Takes a reference of its own to a packet that it keeps; a refused one gives a negative result.
    virtual int Put(CPacket* packet) = 0;
    // A negative result, and no packet, when none is due.
    virtual int Get(KXPtr<CPacket>& packet) = 0;
    // The moment of the stream whose sound the loudspeaker plays now, given before each Get; none without sound. A
    // queue that paces by time stamps then hands out the picture of that moment.
    virtual void FollowSound(const std::optional<CKXTime>& /*playing*/) {}

    int GetKeyFrame(KXPtr<CPacket>& packet) const;
    bool IsRunning() const;
    // True when Get has nothing, and will have nothing before the next Put.
    virtual bool IsStarved() const;
    // Leaves out a packet that Get is holding back.
    virtual int GetCount(bool videoOnly) const = 0;

    virtual int SetDelay(uint32_t /*frames*/) { return kNotSupported; }
    // The quality of the link, up to 100.
    virtual int GetQState() { return 100; }
    virtual int SetDropLevel(int /*level*/) { return kOk; }
    virtual int GetDropLevel() const { return 0; }

protected:
    mutable CKXMutex m_lock;
    bool m_running = true;
    KXPtr<CPacket> m_keyFrame; // the last one put
    KXPtr<CPacket> m_pending;  // out of the lists, but not due yet
};

// kNotSupported, and no queue, for an unknown kind.
int KX_CreateDataQueue(std::unique_ptr<INETDataQueue>& queue, int kind);
