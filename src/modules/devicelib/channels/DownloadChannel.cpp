#include "devicelib/channels/DownloadChannel.h"

#include "devicelib/device/Device.h"

namespace GX_LIB {

bool CDvrDownLoadChannel::IsRefusal(int answer)
{
    return answer == kSdkDataRefused || answer == kSdkDataPause || answer == kSdkDataBusy;
}

CDvrDownLoadChannel::CDvrDownLoadChannel(CDvrDevice& device, DvrChannelType type, DvrOpenParam param)
    : CDvrChannel(device, type, std::move(param)), m_channel(Param().Get<DownloadRequest>().file.channel),
      m_isDirect(Param().Get<DownloadRequest>().isDirect),
      m_fileKind(int(Param().Get<DownloadRequest>().file.trailingPosition)),
      m_frames(CFrameQueue::Gate::Download, PackTime(Param().Get<DownloadRequest>().file.start)),
      m_file(Param().Get<DownloadRequest>().file)
{
}

int CDvrDownLoadChannel::OnData(const DvrPacket& packet)
{
    const ByteSpan body = packet.Body();
    if (!body.empty()) {
        MarkReceiving();
        if (m_fileKind == kSdkDataPicture) {
            Call(body, kSdkDataPicture);
            ++m_picturePackets;
        } else if (!m_frames.Feed(body)) {
            return -1;
        } else if (m_frames.Size() > 0) {
            NotifyQueued();
        }
    }
    AddCount(packet.Size());
    return 0;
}

void CDvrDownLoadChannel::OnEndOfData()
{
    End expected = End::Receiving;
    if (m_end.compare_exchange_strong(expected, End::Reported)) {
        m_askedAt = 0;
        NotifyQueued();
        return;
    }
    expected = End::NothingReceived;
    m_emptyEndAt = os::TickMs();
    if (m_end.compare_exchange_strong(expected, End::EmptyEnd))
        NotifyQueued();
}

bool CDvrDownLoadChannel::IsOverdue(uint64_t limitMs) const
{
    const uint64_t askedAt = m_askedAt;
    return askedAt != 0 && os::TickMs() - askedAt > limitMs;
}

// A transfer that the device has finished is not spoilt by the loss of its link.
void CDvrDownLoadChannel::OnDisconnect()
{
    m_frames.DropUnfinished();
    End end = m_end;
    while (end != End::Reported && end != End::Finished && !m_end.compare_exchange_weak(end, End::LinkLost)) {
    }
    NotifyQueued();
}

void CDvrDownLoadChannel::Deliver()
{
    // Read first: all frames before a reported end or loss are in the queue by then.
    End end = m_end;
    if (IsEmptyEndDue(end))
        end = End::Reported;
    if (end != End::Reported && end != End::LinkLost) {
        DeliverFrames();
    } else if (DeliverFrames() && m_end.compare_exchange_strong(end, End::Finished)) {
        m_askedAt = 0;
        Call(nullptr, end == End::Reported ? kEndOfFile : kLinkLost, m_fileKind);
    }
}

// Data after the end, or after a loss, does not take back what was told.
void CDvrDownLoadChannel::MarkReceiving()
{
    End end = m_end;
    while ((end == End::NothingReceived || end == End::EmptyEnd) && !m_end.compare_exchange_weak(end, End::Receiving)) {
    }
}

bool CDvrDownLoadChannel::IsEmptyEndDue(End& end)
{
    if (end != End::EmptyEnd || os::TickMs() - m_emptyEndAt < kEmptyEndWaitMs)
        return false;
    return m_end.compare_exchange_strong(end, End::Reported);
}

// False when one was refused.
bool CDvrDownLoadChannel::DeliverFrames()
{
    for (size_t waiting = m_frames.Size(); waiting > 0; --waiting) {
        const CAutoBufferPtr frame = m_frames.Front();
        if (IsRefusal(Call(&frame, int(FrameBytes(frame).size()), kSdkDataFrame)) && !m_isDirect)
            return false;
        m_frames.Pop();
    }
    return true;
}

bool CDvrDownLoadChannel::Send(Bytes packet)
{
    std::lock_guard lock(m_requestLock);
    return m_isOpen && DvrSendRequest(Device(), std::move(packet)) >= 0;
}

bool CDvrDownLoadChannel::Pause(int value)
{
    std::lock_guard lock(m_requestLock);
    if (!Send(BuildPlayBackPause(m_channel, value)))
        return false;
    if (value == kStatePaused || value == kStatePlaying)
        m_playState = value;
    m_askedAt = value == kPause || value == kStatePaused ? 0 : os::TickMs();
    return true;
}

bool CDvrDownLoadChannel::Control(int code, int value)
{
    return Send(BuildPlayBackSpeed(m_channel, code, value));
}

int CDvrDownLoadChannel::SetOption(int option, const void* data, int length)
{
    if (data && option == kOptionPosition && length == 2 * sizeof(uint32_t)) {
        const auto* position = static_cast<const uint32_t*>(data);
        return Send(BuildPlayBackPosition(m_channel, position[0], position[1]));
    }
    if (data && option == kOptionSwitchFile && length == sizeof(DownloadRequest))
        return SwitchFile(*static_cast<const DownloadRequest*>(data));
    return 0;
}

bool CDvrDownLoadChannel::SwitchFile(const DownloadRequest& request)
{
    std::lock_guard lock(m_requestLock);
    Send(BuildPlayBackStop(m_file));
    m_file = request.file;
    m_fileKind = int(m_file.trailingPosition);
    m_end = End::NothingReceived;
    if (!Send(BuildPlayBackStart({.file = m_file, .stopsAtEndTime = request.stopsAtEndTime})))
        return false;
    m_askedAt = os::TickMs();
    return m_playState != kStatePaused || Pause(kStatePaused);
}

void CDvrDownLoadChannel::SendStop()
{
    std::lock_guard lock(m_requestLock);
    if (m_playState != kStatePlaying)
        Pause(kStatePlaying);
    Send(BuildPlayBackStop(m_file));
    m_isOpen = false;
}

} // namespace GX_LIB
