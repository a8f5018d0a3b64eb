#pragma once

#include "kxbase/KXMutex.h"
#include "kxbase/KXPacket.h"

#include <deque>
#include <optional>

// One group of pictures of a CKXNetStreamQueue, with limits on the frames that it keeps.
class INETPacketQueue : public CKXObject {
public:
    // A frame beyond the limits is dropped and counts as stored, so that the reader goes on.
    int Put(CPacket& packet);
    KXPtr<CPacket> Get();
    // Allows a few frames more than the consumer managed of the other group; no limits when it took them all.
    void SetLimitsFrom(const INETPacketQueue& other);
    // The limits stay.
    void Reset();

    bool HasReceivedFrames() const { return m_received.total > 0; }

private:
    struct Counters {
        int total = 0;
        int predicted = 0;
        int droppable = 0;

        void Count(const CPacket& frame);
    };

    bool IsWithinLimits(const CPacket& frame) const;

    std::deque<KXPtr<CPacket>> m_packets;
    Counters m_received, m_used;
    std::optional<int> m_predictedLimit;
    std::optional<int> m_droppableLimit;
};

// The queue of a live stream's reader: two groups of pictures, thinned when the consumer falls behind.
class CKXNetStreamQueue : public CKXObject {
public:
    explicit CKXNetStreamQueue(bool running = true) : m_running(running) {}

    int Clear();
    // A change empties the queue.
    int SetRun(bool run);
    // kFailed when stopped, and for a video frame before the first key frame.
    int Put(CPacket* packet);
    // kFailed when empty.
    int Get(KXPtr<CPacket>& packet);

private:
    CKXMutex m_lock;
    bool m_running;
    INETPacketQueue m_current, m_older;
};
