#include "devicelib/channels/TalkChannel.h"

#include "devicelib/device/Device.h"

namespace GX_LIB {

int CDvrTalkChannel::OnData(const DvrPacket& packet)
{
    return QueueFrames(m_frames, packet);
}

void CDvrTalkChannel::Deliver()
{
    while (const CAutoBufferPtr frame = m_frames.Front()) {
        m_frames.Pop();
        Call(FrameBytes(frame));
    }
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
