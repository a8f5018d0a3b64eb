#include "devicelib/channels/MediaChannel.h"

#include "devicelib/device/Device.h"

namespace GX_LIB {

int CDvrMediaChannel::OnData(const DvrPacket& packet)
{
    return QueueFrames(m_frames, packet);
}

void CDvrMediaChannel::Deliver()
{
    // Only those that wait now, so that a fast stream leaves the others their turn.
    for (size_t waiting = m_frames.Size(); waiting > 0; --waiting) {
        const CAutoBufferPtr frame = m_frames.Front();
        m_frames.Pop();
        Call(&frame, int(FrameBytes(frame).size()));
    }
}

bool CDvrMediaChannel::Resume()
{
    m_statistics.Reset();
    return SendState(true);
}

bool CDvrMediaChannel::SendState(bool open)
{
    const auto lock = Device().LockLinksFor(Type());
    const int channel = Param().channel;
    return DvrSendRequest(Device(),
                          BuildMediaRequest(DescribeMedia(Device(), channel), channel, Param().subType, open)) >= 0;
}

void CDvrPreviewChannel::SendStop()
{
    DvrSendRequest(Device(), BuildPreviewRequest(DescribeMedia(Device(), kAllChannels), {}));
}

MediaSituation DescribeMedia(CDvrDevice& device, int channel)
{
    const KXPtr<CDvrChannel> preview = device.FindChannel({DvrChannelType::Preview});
    return {.channelCount = device.Info().ChannelCount(),
            .extraChannelCount = device.Info().ListedExtraChannels(),
            .isOpen =
                [&device](int number, int stream) {
                    return bool(device.FindChannel({DvrChannelType::Media, number, stream}));
                },
            .preview = preview ? preview->Param().Get<PreviewGroup>() : PreviewGroup(),
            .receiver = device.Receivers().TargetOf(channel)};
}

} // namespace GX_LIB
