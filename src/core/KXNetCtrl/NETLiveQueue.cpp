#include "KXNetCtrl/NETLiveQueue.h"

#include "KXNetCtrl/FrameRoles.h"

#include <cstdlib>
#include <utility>

namespace {

// Frames this far apart are a break in the stream, and no pace.
constexpr int64_t kBreakMs = 500;
// A view that is this far behind its stream plays at double speed until no frame waits behind the one due. A link that
// holds packets back for a moment does not put it so far behind; one that stalls does.
constexpr double kFallenBehindMs = 400;
constexpr int64_t kCatchUpSpeed = 2;
constexpr double kUsualFrameRate = 25;
// A picture further than this from the sound that plays paces itself: the two are on clocks of their own, or one of
// them has a backlog that is yet to be caught up or cut. The sound plays up to about half a second late by design,
// a little more at a source that sends it ahead of its pictures.
constexpr int64_t kSoundReachMs = 1000;

} // namespace

INETLiveQueue::INETLiveQueue(bool paced)
    : INETLiveQueue(paced, std::make_unique<INETPacketList>(paced), std::make_unique<INETPacketList>(paced))
{
}

INETLiveQueue::INETLiveQueue(bool paced, std::unique_ptr<INETPacketList> current,
                             std::unique_ptr<INETPacketList> previous)
    : m_current(std::move(current)), m_previous(std::move(previous)), m_paced(paced)
{
}

int INETLiveQueue::Clear()
{
    CKXGuard guard(m_lock);
    DropAll();
    m_keyFrame.Reset();
    return kOk;
}

int INETLiveQueue::SetRun(bool run)
{
    CKXGuard guard(m_lock);
    if (run == m_running)
        return kOk;

    m_running = run;
    DropAll();
    if (run)
        m_pending = m_keyFrame;
    return kOk;
}

void INETLiveQueue::DropAll()
{
    m_current->Reset();
    m_previous->Reset();
    m_pending.Reset();
    m_baseTick = 0;
    m_lastTime.Clear();
    m_isCatchingUp = false;
    m_followedSound = false;
}

int INETLiveQueue::Put(CPacket* packet)
{
    if (!packet)
        return kBadArgument;

    CKXGuard guard(m_lock);
    if (packet->IsVideoFrame() && packet->IsKeyKind())
        m_keyFrame = KXRetain(packet);

    if (IsPictureStreamFrame(*packet)) {
        const int result = m_current->Put(packet, *m_previous);
        if (result != kOk)
            m_current->Reset();
        return result;
    }

    if (!m_current->IsPictureStream() && !(m_running && m_keyFrame))
        return kWrongState;
    if (StartsGroup(*packet))
        BeginGroup(*packet);
    return m_current->Put(packet, *m_previous);
}

void INETLiveQueue::BeginGroup(const CPacket& frame)
{
    // The frame refers to a key frame that has not been decoded yet, so the group that holds it has to stay.
    if (frame.GetKind() == kFrameDevice9 && m_previous->IsMarkedKeyPending()) {
        m_current->Reset();
        return;
    }

    OnGroupReplaced();
    if (m_previous->GetFramesLeft() > 0 || m_previous->IsDroppingP()) {
        m_pending.Reset();
        m_baseTick = 0;
    }
    m_previous->Reset();
    std::swap(m_current, m_previous);
    m_previous->PurgeDroppable();
}

int INETLiveQueue::Get(KXPtr<CPacket>& packet)
{
    packet.Reset();
    CKXGuard guard(m_lock);
    if (!m_pending)
        m_pending = FetchNext();
    if (!m_pending || (m_paced && m_pending->IsVideoFrame() && !Schedule(*m_pending)))
        return kFailed;

    packet = std::move(m_pending);
    return kOk;
}

KXPtr<CPacket> INETLiveQueue::FetchNext()
{
    if (KXPtr<CPacket> packet = m_previous->Get())
        return packet;

    if (m_previous->GetGroupCount() != 0) {
        if (m_previous->IsDroppingP())
            m_baseTick = 0;
        m_previous->Reset();
    }
    return m_current->Get();
}

void INETLiveQueue::FollowSound(const std::optional<CKXTime>& playing)
{
    CKXGuard guard(m_lock);
    m_sound = playing;
}

bool INETLiveQueue::Schedule(const CPacket& frame)
{
    const uint64_t now = KX_GetTickMs();
    if (IsHeldToSound(frame))
        return ScheduleBySound(frame.GetTime(), now);
    // The schedule begins again at this frame.
    if (std::exchange(m_followedSound, false)) {
        m_baseTick = 0;
        m_isCatchingUp = false;
    }
    return ScheduleByOwnPace(frame, now);
}

bool INETLiveQueue::ScheduleByOwnPace(const CPacket& frame, uint64_t now)
{
    const CKXTime time = frame.GetTime();
    FollowLateness(frame);
    if (m_baseTick == 0 || !m_lastTime.IsSet()) {
        m_baseTick = now;
        m_baseTime = time;
        HandedOut(time, now);
        return true;
    }

    const int64_t media = CKXTime::DiffMilliseconds(time, m_baseTime) / (m_isCatchingUp ? kCatchUpSpeed : 1);
    const int64_t step = CKXTime::DiffMilliseconds(time, m_lastTime);
    const auto wall = int64_t(now - m_baseTick);
    if (wall > 0 && wall < media && step > 0 && step < kBreakMs)
        return false;

    HandedOut(time, now);
    if (media < 0 || wall < 0 || step < 0 || step >= kBreakMs) {
        m_baseTick = now;
        m_baseTime = time;
    } else if (frame.IsKeyKind() || frame.IsVideoFrameKind9()) {
        // To when the frame was due, and not to now, so that lateness never adds up.
        m_baseTick += uint64_t(media);
        m_baseTime = time;
    }
    return true;
}

// A picture that waited for sound beyond that would wait for a stall's backlog of sound that is yet to be cut, and
// its own frames would pile up until a group of them is given up.
bool INETLiveQueue::IsHeldToSound(const CPacket& frame) const
{
    return m_sound && std::abs(CKXTime::DiffMilliseconds(frame.GetTime(), *m_sound)) <= kSoundReachMs &&
           HeldMs(frame) <= kSoundReachMs;
}

// The picture of the moment that the sound plays is shown with it. One that fell behind the sound catches up at double
// speed, and a break in the stream is passed at once, as by the frames' own pace.
bool INETLiveQueue::ScheduleBySound(const CKXTime& time, uint64_t now)
{
    m_followedSound = true;
    if (CKXTime::DiffMilliseconds(time, *m_sound) > 0)
        return false;
    const int64_t step = m_lastTime.IsSet() ? CKXTime::DiffMilliseconds(time, m_lastTime) : 0;
    if (step > 0 && step < kBreakMs && int64_t(now - m_lastTick) < step / kCatchUpSpeed)
        return false;
    HandedOut(time, now);
    return true;
}

void INETLiveQueue::HandedOut(const CKXTime& time, uint64_t now)
{
    m_lastTime = time;
    m_lastTick = now;
}

// However late the frames came, they were paced from the moment that the first of them left: a stall that was made up
// for on the way, or a schedule that began late, leaves frames waiting here.
void INETLiveQueue::FollowLateness(const CPacket& frame)
{
    const double behindMs = HeldMs(frame);
    const bool isBehind = behindMs > (m_isCatchingUp ? 0 : kFallenBehindMs);
    // The schedule begins again at this frame, at the new speed.
    if (std::exchange(m_isCatchingUp, isBehind) != isBehind)
        m_baseTick = 0;
}

double INETLiveQueue::HeldMs(const CPacket& frame) const
{
    const float rate = frame.GetFrameRate();
    return (m_current->GetFramesLeft() + m_previous->GetFramesLeft()) * 1000 /
           (rate > 0 ? double(rate) : kUsualFrameRate);
}

int INETLiveQueue::GetCount(bool videoOnly) const
{
    CKXGuard guard(m_lock);
    return videoOnly ? m_current->GetFramesLeft() + m_previous->GetFramesLeft()
                     : m_current->GetCount() + m_previous->GetCount();
}
