#include "KXNetCtrl/NETLiveQueueWifi.h"

#include "KXNetCtrl/FrameRoles.h"
#include "kxbase/KXLog.h"

#include <cstdio>

namespace {

std::atomic<int> g_nextId = 0;

// What becomes of a droppable frame at each drop level, by its place in a run of them.
enum DropLevel : int { kKeepAllDroppable = 0, kDropThirdOfARun = 1, kKeepSecondOfARunOnly = 2, kDropAllDroppable = 3 };

// The quality score is taken at these frames of a group.
constexpr int kEarlyFrame = 2;
constexpr int kSettledFrame = 9;

// At the early frame, a backlog of at most one frame is clear.
constexpr int kClearEarlyBacklog = 1;
constexpr int kClearEarlyScore = 75;
constexpr int kBackedUpEarlyScore = 50;

// At the settled frame, from the worst backlog on: the score, and how many clear scorings later the link counts as good
// again.
struct SettledBacklog {
    int atLeast;
    int score;
    int recovery;
};
constexpr SettledBacklog kHeavyBacklog{8, 30, 20};
constexpr SettledBacklog kModerateBacklog{4, 50, 15};
constexpr int kLightBacklogScore = 55;
constexpr int kRecoveringScore = 65;
constexpr int kGoodScore = 85;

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

// A device's key frames belong to the group here, where nothing but a droppable frame is ever lost.
bool INETPacketListWifi::StandsAlone(const CPacket& frame) const
{
    return IsPictureStreamFrame(frame);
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
    case kKeepAllDroppable: return false;
    case kDropThirdOfARun: return m_droppableRun == 2;
    case kKeepSecondOfARunOnly: return m_droppableRun != 1;
    default: return m_dropLevel >= kDropAllDroppable;
    }
}

int INETPacketListWifi::GetQState(const INETPacketList& other)
{
    int score = 0;
    if (GetGroupCount() == kSettledFrame)
        score = ScoreSettledGroup(GetBacklog(other));
    else if (GetGroupCount() == kEarlyFrame)
        score = GetBacklog(other) <= kClearEarlyBacklog ? kClearEarlyScore : kBackedUpEarlyScore;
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
    for (const SettledBacklog& level : {kHeavyBacklog, kModerateBacklog}) {
        if (backlog >= level.atLeast) {
            m_qstate_cnt = level.recovery;
            return level.score;
        }
    }
    if (backlog > 0)
        return kLightBacklogScore;
    m_qstate_cnt = std::max(m_qstate_cnt - 1, 0);
    return m_qstate_cnt == 0 ? kGoodScore : kRecoveringScore;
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
