/*
 * Queues a stream as two groups, and limits how much of a new group is stored by how much of the
 * one before was used. Put files packets into the current group and, when a new one starts, gives
 * up what is left of the older. Get empties the older group first, then adjusts the current
 * group's limits by it before taking from there.
 */
#include "KXNetCtrl/NetStreamQueue.h"

#include "KXNetCtrl/FrameRoles.h"
#include "kxbase/KXResult.h"

void INETPacketQueue::Counters::Count(const CPacket& frame)
{
    ++total;
    predicted += frame.GetKind() == kFramePredicted;
    droppable += IsDroppable(frame);
}

int INETPacketQueue::Put(CPacket& packet)
{
    if (packet.IsVideoFrame()) {
        if (!HasReceivedFrames() && !StartsGroup(packet) && !packet.IsKeyKind())
            return kFailed;
        // Frames over a limit are counted too, so once predicted frames pass theirs, the rest of
        // them and the droppable ones stay out until the limits change. The caller still gets kOk.
        m_received.Count(packet);
        if (!IsWithinLimits(packet))
            return kOk;
    }
    m_packets.push_back(KXRetain(&packet));
    return kOk;
}

bool INETPacketQueue::IsWithinLimits(const CPacket& frame) const
{
    const bool lostPredicted = m_predictedLimit && m_received.predicted > *m_predictedLimit;
    if (IsDroppable(frame))
        return !lostPredicted && !(m_droppableLimit && m_received.droppable > *m_droppableLimit);
    return frame.GetKind() != kFramePredicted || !lostPredicted;
}

KXPtr<CPacket> INETPacketQueue::Get()
{
    if (m_packets.empty())
        return nullptr;

    KXPtr<CPacket> packet = std::move(m_packets.front());
    m_packets.pop_front();
    if (packet->IsVideoFrame())
        m_used.Count(*packet);
    return packet;
}

void INETPacketQueue::SetLimitsFrom(const INETPacketQueue& other)
{
    constexpr int kMorePredicted = 5;
    constexpr int kMoreDroppable = 3;

    // Frames after a lost one are of no use, so a group that has lost one keeps its limit.
    if (&other != this && m_predictedLimit && m_received.predicted > *m_predictedLimit)
        return;

    // A group that was used up lifts both limits. If 10 of 24 predicted frames were used, the next
    // group may store 15 and no droppable ones; if only others were left over, droppable frames
    // alone are limited, to the number used plus 3.
    m_predictedLimit.reset();
    m_droppableLimit.reset();
    if (other.m_used.total == other.m_received.total)
        return;

    if (other.m_used.predicted < other.m_received.predicted) {
        m_predictedLimit = other.m_used.predicted + kMorePredicted;
        m_droppableLimit = 0;
    } else if (m_received.droppable > 0) {
        m_droppableLimit = other.m_used.droppable + kMoreDroppable;
    }
}

void INETPacketQueue::Reset()
{
    m_packets.clear();
    // The limits stay, as Put sets them just before this for the group to come.
    m_received = m_used = {};
}

int CKXNetStreamQueue::Clear()
{
    CKXGuard guard(m_lock);
    m_current = m_older = {};
    return kOk;
}

int CKXNetStreamQueue::SetRun(bool run)
{
    CKXGuard guard(m_lock);
    // A change either way empties both groups, while a repeated call leaves them alone.
    return std::exchange(m_running, run) == run ? kOk : Clear();
}

int CKXNetStreamQueue::Put(CPacket* packet)
{
    CKXGuard guard(m_lock);
    if (!packet || !m_running)
        return kFailed;

    if (StartsGroup(*packet)) {
        // This has to come before Reset, which clears the counts that the limits are worked out
        // from. The swap then makes the emptied group the current one, with those limits.
        m_older.SetLimitsFrom(m_older);
        m_older.Reset();
        std::swap(m_current, m_older);
    }
    return m_current.Put(*packet);
}

int CKXNetStreamQueue::Get(KXPtr<CPacket>& packet)
{
    CKXGuard guard(m_lock);
    packet = m_older.Get();
    if (!packet) {
        // After Clear there is no older group to judge by, so the limits are left as they are.
        if (m_older.HasReceivedFrames())
            m_current.SetLimitsFrom(m_older);
        packet = m_current.Get();
    }
    return packet ? kOk : kFailed;
}
