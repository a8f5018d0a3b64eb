#pragma once

#include "kxbase/KXPacket.h"

#include <deque>

// One group of pictures of a live queue, and the rules by which its frames are dropped. The queue locks it.
class INETPacketList : public CKXObject {
public:
    explicit INETPacketList(bool keepAll) : m_keepAll(keepAll) {}

    // kWrongState for a packet that is refused or dropped. The other list of the queue counts towards the backlog.
    int Put(CPacket* packet, INETPacketList& other);
    // Null when empty.
    KXPtr<CPacket> Get();
    // Removes the droppable frames, and lets no further one into the group. Returns their number.
    int PurgeDroppable();
    virtual void Reset();
    void Dump(int id) const;

    int GetCount() const { return int(m_packets.size()); }
    int GetFramesLeft() const { return m_left.total; }
    int GetGroupCount() const { return m_received.total; }
    bool IsPictureStream() const { return m_pictureStream; }
    bool IsMarkedKeyPending() const { return m_markedKeyPending; }
    bool IsDroppingP() const { return m_dropP; }

protected:
    static constexpr int kDroppableBacklog = 20;
    static constexpr int kFrameBacklog = 30;

    // Frames that no new group comes to clear away, and so are bounded even when all is to be kept.
    virtual bool StandsAlone(const CPacket& frame) const;
    // For the frames after the first of a group, once they are counted as received.
    virtual bool AdmitDroppable(INETPacketList& other);
    virtual bool AdmitPredicted(const INETPacketList& other);
    virtual void OnFrame(const CPacket& /*frame*/) {}

    // The first frames of a group are spared whatever the backlog.
    bool Exceeds(int backlog, int limit) const;
    int GetBacklog(const INETPacketList& other) const { return m_left.total + other.m_left.total; }
    bool IsDroppingDroppable() const { return m_dropDroppable; }

private:
    struct Counters {
        int total = 0;
        int predicted = 0;
        int droppable = 0;

        void Add(const CPacket& frame, int count);
    };

    int PutFrame(CPacket& frame, INETPacketList& other);
    int Store(CPacket& packet);

    const bool m_keepAll;
    std::deque<KXPtr<CPacket>> m_packets;
    Counters m_received, m_used, m_dropped, m_left;
    bool m_markedKeyPending = false;
    bool m_pictureStream = false;
    bool m_dropP = false;
    bool m_dropDroppable = false;
};
