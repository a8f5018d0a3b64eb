#include "devicelib/channels/TalkChannel.h"

#include "devicelib/device/Device.h"

namespace GX_LIB {

namespace {

constexpr uint8_t kTalkClose = 3;

} // namespace

int CDvrTalkChannel::OnData(const DvrPacket& packet)
{
    if (packet.Selector() != kTalkClose)
        return QueueFrames(m_frames, packet);
    m_isEndedByDevice = m_isBroken = true;
    NotifyQueued();
    return 0;
}

void CDvrTalkChannel::Deliver()
{
    while (const CAutoBufferPtr frame = m_frames.Front()) {
        m_frames.Pop();
        Call(FrameBytes(frame), int(TalkEvent::Sound));
    }
    if (m_isEndedByDevice && !m_isEndToldOf.exchange(true))
        Call(nullptr, 0, int(TalkEvent::EndedByDevice));
}

bool CDvrTalkChannel::Resume()
{
    if (IsClosed() || m_isEndedByDevice)
        return false;
    m_frames.DropUnfinished();
    m_isBroken = DvrSendRequest(Device(), BuildTalkSwitch(Param().Get<TalkValues>(), true)) < 0;
    return !m_isBroken;
}

int CDvrTalkChannel::SetOption(int, const void* audio, int length)
{
    if (IsClosed() || m_isBroken)
        return 0;
    return DvrSendRequest(Device(), BuildTalkData(Param().Get<TalkValues>(), AsSpan(audio, length))) >= 0;
}

void CDvrTalkChannel::SendStop()
{
    DvrSendRequest(Device(), BuildTalkSwitch(Param().Get<TalkValues>(), false));
}

} // namespace GX_LIB
