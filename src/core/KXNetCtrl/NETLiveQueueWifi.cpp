#include "KXNetCtrl/NETLiveQueueWifi.h"

#include "KXNetCtrl/FrameRoles.h"
#include "kxbase/KXLog.h"

#include <cstdio>

namespace {

std::atomic<int> g_nextId = 0;

} // namespace

void INETPacketListWifi::Reset()
{
    INETPacketList::Reset();
    m_droppableRun = 0;
    m_qstate_cnt = 0;
}

void INETPacketListWifi::SetDropLevel(int level)
{
    std::printf("SetDropLevel level=%d\n", level);
    m_dropLevel = level;
    m_droppableRun = 0;
}

bool INETPacketListWifi::AdmitDroppable(INETPacketList&)
{
    return !IsDroppingDroppable() && !ShouldDropDroppable();
}

bool INETPacketListWifi::AdmitPredicted(const INETPacketList& other)
{
    // Only a warning: the frame stays.
    if (Exceeds(GetBacklog(other), kFrameBacklog))
        std::printf("########### drop P m_recvnum[INET_PACKET_T]=%d, leftnum=%d\n", GetGroupCount(), GetBacklog(other));
    return true;
}

void INETPacketListWifi::OnFrame(const CPacket& frame)
{
    if (IsDroppable(frame))
        ++m_droppableRun;
    else if (frame.GetKind() != kFrameDeviceKey)
        m_droppableRun = 0;
}

bool INETPacketListWifi::ShouldDropDroppable() const
{
    switch (m_dropLevel) {
    case 1: return m_droppableRun == 2;
    case 2: return m_droppableRun != 1;
    default: return m_dropLevel > 0;
    }
}

int INETPacketListWifi::GetQState(const INETPacketList& other)
{
    constexpr int kEarlyFrame = 2;
    constexpr int kSettledFrame = 9;

    int score = 0;
    if (GetGroupCount() == kSettledFrame)
        score = ScoreSettledGroup(GetBacklog(other));
    else if (GetGroupCount() == kEarlyFrame)
        score = GetBacklog(other) <= 1 ? 75 : 50;
    else
        return kFailed;

    std::printf("INETPacketListWifi::GetQState score=%d, m_qstate_cnt[0]=%d\n\n", score, m_qstate_cnt);
    Dump(0);
    other.Dump(0);
    std::printf("\n");
    return score;
}

int INETPacketListWifi::ScoreSettledGroup(int backlog)
{
    if (backlog >= 8) {
        m_qstate_cnt = 20;
        return 30;
    }
    if (backlog >= 4) {
        m_qstate_cnt = 15;
        return 50;
    }
    if (backlog >= 1)
        return 55;
    m_qstate_cnt = std::max(m_qstate_cnt - 1, 0);
    return m_qstate_cnt == 0 ? 85 : 65;
}

INETLiveQueueWifi::INETLiveQueueWifi()
    : INETLiveQueue(false, std::make_unique<INETPacketListWifi>(), std::make_unique<INETPacketListWifi>()),
      m_id(g_nextId++)
{
}

int INETLiveQueueWifi::GetQState()
{
    CKXGuard guard(m_lock);
    return Current().GetQState(Previous());
}

int INETLiveQueueWifi::SetDropLevel(int level)
{
    CKXGuard guard(m_lock);
    std::printf("11111\n");
    Current().SetDropLevel(level);
    Previous().SetDropLevel(level);
    return kOk;
}

int INETLiveQueueWifi::GetDropLevel() const
{
    CKXGuard guard(m_lock);
    return Current().GetDropLevel();
}

void INETLiveQueueWifi::OnGroupReplaced()
{
    if (m_previous->GetGroupCount() == 0)
        return;
    KX_Log("lost: INETLiveQueue::Put recvnum=%d\n", m_previous->GetGroupCount());
    m_previous->Dump(m_id);
}
