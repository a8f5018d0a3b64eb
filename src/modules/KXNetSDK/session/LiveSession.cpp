#include "KXNetSDK/session/LiveSession.h"

#include "kxbase/KXLog.h"

#include <algorithm>

namespace {

constexpr size_t kUserDataFieldSize = 18;
constexpr intptr_t kHighestIds = UINT8_MAX + 1;
// The statuses of refusals after which another sub-stream is worth a try.
constexpr int kSubStreamStatuses[] = {27, 26, 21, 11};

bool MayTryAnotherSubStream(int error)
{
    return std::any_of(std::begin(kSubStreamStatuses), std::end(kSubStreamStatuses),
                       [error](int status) { return ErrorOfStatus(status) == error; });
}

} // namespace

int CZUTAStreamLive::ParseUrl(const CKXUrl& url)
{
    const std::optional<SessionStream> stream = ParseSessionStream(url.Path());
    if (!stream || !ParseTimeout(url.Path()))
        return kBadArgument;
    m_stream = *stream;
    return kOk;
}

void CZUTAStreamLive::OnStop()
{
    CZUTAStreamBase::OnStop();
    m_switches.clear();
}

int CZUTAStreamLive::SendSetup()
{
    KX_Log("CZUTAStreamLive::SendSetup: %s\n", UrlForLog().c_str());
    return CZUTAStreamBase::SendSetup();
}

int CZUTAStreamLive::SendOpen()
{
    if (Url().Full().find("reqdata=0") == std::string::npos)
        return SendPlay();
    KX_Log("CZUTAStreamLive::SendOpen: %s\n", UrlForLog().c_str());
    BeginStreaming();
    Notify(KXEvent::SourceStarted, kOk);
    return m_pendingFlow.exchange(Flow::Unchanged) == Flow::Running ? SendPlay() : kOk;
}

int CZUTAStreamLive::OnSendPlay(Flow flow)
{
    KX_Log("CZUTAStreamLive::OnSendPlay: %s\n", UrlForLog().c_str());
    const bool isInner = AsksForInner(Url().Path());
    if (isInner)
        KX_Log("preview: set inner");
    ZUTARequest request(ZUTACommand::PlayLive, Credentials());
    request.Fields().U16(uint16_t(m_stream.idc)).U8(uint8_t(flow)).U8(uint8_t(m_stream.ids - 1)).U8(isInner);
    return Send(request);
}

int CZUTAStreamLive::OnRecvPlay(const ZUTAMsgHeader& reply)
{
    KX_Log("CZUTAStreamLive::OnRecvPlay: %s, %d\n", UrlForLog().c_str(), reply.Status());
    if (reply.Status() != 0)
        return Fail(GetLoginError(reply.Status()));

    const Flow flow{reply.Fields().Skip(1).U8()};
    if (flow == Flow::Running) {
        if (!IsStreaming())
            BeginStreaming();
        ClearState(kStreamHeld);
        Notify(KXEvent::SourceStarted, kOk);
    } else if (flow == Flow::Held) {
        SetState(kStreamHeld);
        Notify(KXEvent::PlaybackEnded, kOk);
    }
    return ApplyPending();
}

int CZUTAStreamLive::AskForFlow(Flow flow)
{
    if (!IsAttached())
        return kWrongState;
    m_pendingFlow = flow;
    return PostRequest([this] {
        if (IsStreaming())
            ApplyPending();
    });
}

int CZUTAStreamLive::ApplyPending()
{
    const Flow flow = m_pendingFlow.exchange(Flow::Unchanged);
    return flow == Flow::Unchanged ? kOk : OnSendPlay(flow);
}

// Pause and resume are asked for by play requests, so these two come only from a device's own accord.
int CZUTAStreamLive::OnRecvPause(const ZUTAMsgHeader& reply)
{
    KX_Log("CZUTAStreamLive::OnRecvPause: %s, %d\n", UrlForLog().c_str(), reply.Status());
    if (reply.Status() != 0)
        return Fail(reply.Status());
    SetState(kStreamPaused);
    return kOk;
}

int CZUTAStreamLive::OnRecvResume(const ZUTAMsgHeader& reply)
{
    KX_Log("CZUTAStreamLive::OnRecvResume: %s, %d\n", UrlForLog().c_str(), reply.Status());
    if (reply.Status() != 0)
        return Fail(reply.Status());
    SetState(kStreamRunning);
    Notify(KXEvent::SourceStarted, kOk);
    return kOk;
}

int CZUTAStreamLive::SendData(intptr_t ids)
{
    if (!IsStreaming() && !MayTryAnotherSubStream(GetError()))
        return kWrongState;
    if (ids < 1 || ids > kHighestIds)
        return kBadArgument;
    return PostRequest([this, ids] { SendSwitch(uint32_t(ids)); });
}

void CZUTAStreamLive::SendSwitch(uint32_t ids)
{
    ZUTARequest request(ZUTACommand::Switch);
    request.Fields().U8(uint8_t(ids - 1));
    if (Send(request) == kOk)
        m_switches.push_back(ids);
}

// A refused switch leaves the old sub-stream running, and the link watched as before: neither the refusal nor its
// error may hide a later loss.
int CZUTAStreamLive::OnRecvSwitch(const ZUTAMsgHeader& reply)
{
    const int status = reply.Status();
    KX_Log("CZUTAStreamLive::OnRecvSwitch: %s, %d\n", UrlForLog().c_str(), status);
    if (!m_switches.empty()) {
        // Every later play request names the sub-stream, and must not switch back.
        if (status == 0)
            m_stream.ids = m_switches.front();
        m_switches.pop_front();
    }
    if (status != 0)
        Notify(KXEvent::SourceFailed, GetLoginError(status));
    SetError(kOk);
    return kOk;
}

int CZUTAStreamLive::RequestKeyFrame()
{
    return PostWhileStreaming([this] { SendMakeKeyFrame(); });
}

int CZUTAStreamLive::OnRecvMakeKeyFrame(const ZUTAMsgHeader& reply)
{
    KX_Log("CZUTAStreamLive::OnRecvMakeKeyFrame: %s, %d\n", UrlForLog().c_str(), reply.Status());
    return NotifyRefusal(KXEvent::KeyFrameRefused, reply);
}

int CZUTAStreamLive::SendUserData(int kind, ByteSpan first, ByteSpan second)
{
    if (first.size() > kUserDataFieldSize || second.size() > ZUTARequest::kLargestBody)
        return kBadArgument;
    const auto request = std::make_shared<ZUTARequest>(ZUTACommand::Extended, second);
    request->Fields().U8(uint8_t(kind)).Bytes(first);
    return PostWhileStreaming([this, request] { Send(*request); });
}

int CZUTAStreamLive::OnRecvExtended(const ZUTAMsgHeader& reply, ByteSpan parameters)
{
    EmitExtendedReply(reply);
    return CZUTAStreamBase::OnRecvExtended(reply, parameters);
}

int CZUTAStreamLive::SendRequest(int first, int second)
{
    return PostWhileStreaming([this, first, second] { SendExtParam(first, second); });
}

void CZUTAStreamLive::SendExtParam(int first, int second)
{
    ZUTARequest request(ZUTACommand::ValuePair);
    request.Fields().U16(uint16_t(m_stream.idc)).U16(uint16_t(first)).U16(uint16_t(second));
    Send(request);
}

int CZUTAStreamLive::SendBuffers(int kind, ByteSpan first, ByteSpan, ByteSpan)
{
    const uint8_t value = first.empty() ? 0 : first.front();
    return PostWhileStreaming([this, kind, value] { SendCommand20(uint8_t(kind), value); });
}

void CZUTAStreamLive::SendCommand20(uint8_t kind, uint8_t value)
{
    ZUTARequest request(ZUTACommand::ShortCommand, ByteSpan());
    request.Fields().U8(kind).U8(value);
    Send(request);
}
