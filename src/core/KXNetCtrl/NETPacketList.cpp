/*
 * Keeps one group's packets in order of arrival and decides on each frame as it comes whether it
 * is stored or lost. Put first counts the frame as received, then weighs the frames still waiting
 * in this list and the other one: above 20 droppable frames go, above 30 the rest of the group
 * goes too. Get takes from the front and lowers that backlog. Once made, such a decision holds
 * until Reset.
 */
#include "KXNetCtrl/NETPacketList.h"

#include "KXNetCtrl/FrameRoles.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXResult.h"

void INETPacketList::Counters::Add(const CPacket& frame, int count)
{
    // The frame that starts a group is in the total alone: one start, two predicted and one
    // droppable frame read 4, 2, 1. A count of -1 takes a frame out again.
    total += count;
    if (IsDroppable(frame))
        droppable += count;
    else if (!StartsGroup(frame))
        predicted += count;
}

int INETPacketList::Put(CPacket* packet, INETPacketList& other)
{
    if (!packet)
        return kBadArgument;

    if (IsPictureStreamFrame(*packet))
        m_pictureStream = true;
    else if (packet->IsH264() || packet->IsH265())
        m_pictureStream = false;

    // An empty group takes only a frame that starts one, and stores it without asking the drop
    // rules or calling OnFrame.
    if (GetGroupCount() == 0 && !m_pictureStream) {
        if (!StartsGroup(*packet))
            return kWrongState;
        m_markedKeyPending = packet->GetKind() == kFrameKey && packet->GetTypeBit2();
        m_received.Add(*packet, 1);
        return Store(*packet);
    }
    return IsCountedFrame(*packet) ? PutFrame(*packet, other) : Store(*packet);
}

int INETPacketList::PutFrame(CPacket& frame, INETPacketList& other)
{
    // Counted before any test, so that lost frames also move the group's count on.
    m_received.Add(frame, 1);

    // No new group ever comes to clear away such frames, so this bound holds even when all is to be kept.
    if (StandsAlone(frame) && Exceeds(m_left.total, kFrameBacklog))
        return kWrongState;

    const bool admitted = m_keepAll || (IsDroppable(frame) ? AdmitDroppable(other) : AdmitPredicted(other));
    OnFrame(frame);
    if (admitted)
        return Store(frame);
    m_dropped.Add(frame, 1);
    return kWrongState;
}

bool INETPacketList::StandsAlone(const CPacket& frame) const
{
    return frame.GetKind() == kFrameDeviceKey || frame.GetKind() == kFramePicture;
}

bool INETPacketList::AdmitDroppable(INETPacketList& other)
{
    if (m_dropDroppable)
        return false;
    // With 21 frames waiting, 6 of them droppable ones in the other list, that list shrinks to
    // leave 15 and this frame may stay. Only if the other list removes none does this one purge
    // its own, and the new frame is lost as well.
    if (Exceeds(GetBacklog(other), kDroppableBacklog) && other.PurgeDroppable() == 0) {
        PurgeDroppable();
        return false;
    }
    return AdmitPredicted(other);
}

bool INETPacketList::AdmitPredicted(const INETPacketList& other)
{
    // Later frames refer to a dropped one, so the rest of the group goes with it.
    m_dropP = m_dropP || Exceeds(GetBacklog(other), kFrameBacklog);
    return !m_dropP;
}

bool INETPacketList::Exceeds(int backlog, int limit) const
{
    // The frame at hand is already counted, so the first four of a group are spared.
    constexpr int kFirstFrameToDrop = 5;
    return GetGroupCount() >= kFirstFrameToDrop && backlog > limit;
}

int INETPacketList::Store(CPacket& packet)
{
    m_packets.push_back(KXRetain(&packet));
    if (IsCountedFrame(packet))
        m_left.Add(packet, 1);
    return kOk;
}

KXPtr<CPacket> INETPacketList::Get()
{
    if (m_packets.empty())
        return nullptr;

    KXPtr<CPacket> packet = std::move(m_packets.front());
    m_packets.pop_front();
    if (IsCountedFrame(*packet)) {
        m_left.Add(*packet, -1);
        m_used.Add(*packet, 1);
        m_markedKeyPending = false;
    }
    return packet;
}

int INETPacketList::PurgeDroppable()
{
    // With no droppable frame waiting the flag stays off, so later ones may still be let in.
    if (m_left.droppable == 0 || m_dropDroppable)
        return 0;

    m_dropDroppable = true;
    std::erase_if(m_packets, [](const KXPtr<CPacket>& packet) { return IsDroppable(*packet); });
    const int removed = std::exchange(m_left.droppable, 0);
    m_left.total -= removed;
    m_dropped.total += removed;
    m_dropped.droppable += removed;
    return removed;
}

void INETPacketList::Reset()
{
    m_packets.clear();
    // m_pictureStream is kept, so such a stream goes on after a reset without a frame that starts
    // a group.
    m_received = m_used = m_dropped = m_left = {};
    m_markedKeyPending = m_dropP = m_dropDroppable = false;
}

void INETPacketList::Dump(int id) const
{
    KX_Log("ID(%2d)--->recvnum(%2d, %2d, %2d), usednum(%2d, %2d, %2d), dropnum(%2d, %2d, %2d), "
           "leftnum(%2d, %2d, %2d)\n",
           id, m_received.total, m_received.predicted, m_received.droppable, m_used.total, m_used.predicted,
           m_used.droppable, m_dropped.total, m_dropped.predicted, m_dropped.droppable, m_left.total, m_left.predicted,
           m_left.droppable);
}
