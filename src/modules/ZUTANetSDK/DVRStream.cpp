#include "ZUTANetSDK/DVRStream.h"

#include "kxbase/KXLog.h"

using enum DVRStreamState;

IDVRStream::IDVRStream(const CKXUrl& device, std::shared_ptr<IDVRClient> session, int channel, int streamType)
    : IDVRState(Attached), m_session(std::move(session)), m_device(device), m_channel(channel), m_streamType(streamType)
{
}

void IDVRStream::Step(int* wait)
{
    // The subscription went with the login, even where this connection outlives it.
    if (m_session->GetState() == DVRSessionState::Failed) {
        if (GetState() != Failed)
            Fail(m_session->GetError());
    } else if (GetState() == Connected || GetState() == Receiving) {
        if (const int result = Poll(wait); result < 0)
            Fail(result);
    } else if (m_session->GetState() == DVRSessionState::Ready && (GetState() == Attached || m_retry.IsExpired())) {
        Connect(wait);
    }
}

void IDVRStream::Connect(int* wait)
{
    constexpr int kReceiveBufferSize = 262144;
    SetState(Connected);
    if (m_session->LoginId() == 0 || IDVRSocket::Connect(m_device, kReceiveBufferSize) != kOk)
        return Fail(kWrongState);
    SendStreamRequest();
    *wait = 0;
}

void IDVRStream::Fail(int error)
{
    Reset();
    m_retry.Set(kDvrRetryMs);
    SetState(Failed, error);
}

void IDVRStream::SendStreamRequest()
{
    SendMessage(MakeDvrBind(m_session->LoginId(), m_channel));
    m_session->OpenChannel(m_channel, m_streamType);
}

void IDVRStream::SetState(DVRStreamState state, int error)
{
    if (state == GetState())
        return;
    KX_Log("IDVRStream---->state: prev = %d, curr = %d, error = %d\n", int(GetState()), int(state), error);
    Enter(state, error, kDvrStreamStateEvent);
}

int IDVRStreamLive::GetMediaDesc(KXPtr<CKXMediaDesc>& desc)
{
    const CKXGuard guard(m_mediaLock);
    desc = m_desc ? m_desc->Clone() : nullptr;
    return desc ? kOk : kWrongState;
}

int IDVRStreamLive::GetLastPacket(KXPtr<CPacket>& packet)
{
    const CKXGuard guard(m_mediaLock);
    packet = m_lastPacket;
    return packet ? kOk : kWrongState;
}

void IDVRStreamLive::Reset()
{
    IDVRStream::Reset();
    m_reassembler.Reset();
    const CKXGuard guard(m_mediaLock);
    m_lastPacket.Reset();
    m_desc.Reset();
}

int IDVRStreamLive::OnMessage(const DVRMessage& message)
{
    const KXPtr<CPacket> frame = message.Command() == DVRCommand::Media ? m_reassembler.Feed(message.body) : nullptr;
    if (!frame)
        return kOk;
    {
        const CKXGuard guard(m_mediaLock);
        OnRecvMedia(frame);
        if (!m_lastPacket)
            return kOk;
    }
    SetState(Receiving);
    Signal().Emit(this, KXEvent::PacketReceived, frame.Get());
    return kOk;
}

void IDVRStreamLive::OnRecvMedia(const KXPtr<CPacket>& frame)
{
    if (!m_desc)
        m_desc = CKXMediaDesc::Create(CKXMediaDesc::kNetwork);
    if (frame->IsKeyKind())
        m_lastPacket = frame;
    if (!frame->IsAudioFrame() || !m_desc->audio)
        m_desc->Update(frame.Get());
}

void IDVRStreamSmart::SendStreamRequest()
{
    IDVRStreamLive::SendStreamRequest();
    m_session->SendMessage(MakeDvrSmartSubscription());
}
