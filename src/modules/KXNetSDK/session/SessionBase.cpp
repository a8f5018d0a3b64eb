#include "KXNetSDK/session/SessionBase.h"

#include "KXNetSDK/stream/StateMessage.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXSettings.h"
#include "kxbase/KXText.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr uint32_t kOpeningTimeoutMs = 20'000;
constexpr uint32_t kPacketTimeoutMs = 15'000;
constexpr uint32_t kHeartbeatMs = 10'000;
constexpr uint32_t kReconnectMs = 10'000;
constexpr int kIdleWaitMs = 5;

constexpr int kSetupUnsupported = 1;
// The value of SetupRefused for a device from before the sessions.
constexpr int kOlderDevice = -8;

// The two ways in which a device ends a session: a heartbeat's status, or a notice in an extended message.
constexpr uint8_t kExtendedNotice = 1;
constexpr struct {
    int status;
    int notice;
} kDismissals[] = {{29, 7}, {30, 8}};

// Sound needs no key frame.
bool NeedsKeyFrame(ZUTASessionKind kind)
{
    return kind != ZUTASessionKind::Talk;
}

} // namespace

CZUTAStreamBase::CZUTAStreamBase(ZUTASessionKind kind)
    : m_kind(kind), m_socket(this, KXCallback<&CZUTAStreamBase::OnPolling>), m_waitsForKeyFrame(NeedsKeyFrame(kind))
{
    CZUTAStreamBase::SetKeys(nullptr, nullptr, nullptr);
}

int CZUTAStreamBase::Open(const CKXUrl& url)
{
    if (IsAttached())
        return kWrongState;
    if (const int result = ParseUrl(url); result != kOk)
        return result;
    Url() = url;
    return Start();
}

int CZUTAStreamBase::Start()
{
    if (Url().Host().empty() || Url().Port() == 0 || Url().Scheme().empty())
        return kBadArgument;
    return m_socket.AttachPool();
}

int CZUTAStreamBase::Stop()
{
    if (!m_socket.DetachPool())
        return kOk;
    KX_Log("CZUTAStreamBase::Stop: %s\n", UrlForLog().c_str());
    CKXGuard guard(m_passLock);
    if (m_isInPass)
        m_stopsAfterPass = true;
    else
        OnStop();
    return kOk;
}

void CZUTAStreamBase::FinalRelease()
{
    Stop();
    {
        CKXGuard guard(m_passLock);
        m_diesAfterPass = m_isInPass;
        if (m_diesAfterPass)
            return;
    }
    delete this;
}

int CZUTAStreamBase::SetKeys(const char* encrypt, const char* decrypt, const char* media)
{
    const auto orDefault = [](const char* key) { return KX_StrIsEmpty(key) ? KX_GetDefaultKey() : key; };
    CKXGuard guard(m_mutex);
    m_keys = {orDefault(encrypt), orDefault(decrypt), orDefault(media)};
    return kOk;
}

void CZUTAStreamBase::SetCustomID(const std::string& text)
{
    CKXGuard guard(m_mutex);
    m_customId = text;
}

bool CZUTAStreamBase::ParseTimeout(std::string_view path)
{
    const auto text = KX_TextAfter(path, "timeout=");
    if (!text)
        return true;
    const auto seconds = KX_LeadingNumber<uint32_t>(*text);
    if (seconds)
        m_receiveTimeoutMs = std::min(*seconds, UINT32_MAX / 1000) * 1000;
    return seconds.has_value();
}

bool CZUTAStreamBase::IsRefusalOfSessions(KXEvent code, const void* data)
{
    return code == KXEvent::SetupRefused && data && static_cast<const CKXMsg*>(data)->GetValue() == kNotSupported;
}

void CZUTAStreamBase::OnPolling(const CKXMessageT*, uint64_t, int* wait)
{
    std::unique_lock lock(m_passLock);
    m_isInPass = true;
    RunPass(*wait);
    m_isInPass = false;
    if (std::exchange(m_stopsAfterPass, false))
        OnStop();
    if (m_diesAfterPass) {
        lock.unlock();
        delete this;
    }
}

void CZUTAStreamBase::RunPass(int& wait)
{
    const std::vector<CZUTASocket::Request> requests = m_socket.TakeRequests();
    if (m_isDormant || (m_reconnectTimer.GetDuration() != 0 && !m_reconnectTimer.IsExpired()))
        return;
    if (!m_socket.IsOpen() && OnStart() != kOk)
        return AwaitReconnection();

    for (const CZUTASocket::Request& request : requests)
        request();
    if (const int result = PollSocket(); result < 0)
        EndConnection(result);
    else
        wait = result > 0 ? 0 : std::min(wait, kIdleWaitMs);
}

// Positive after traffic.
int CZUTAStreamBase::PollSocket()
{
    if (m_receiveTimer.IsExpired()) {
        KX_Log("CZUTAStreamBase(%s): receive data timeout.\n", UrlForLog().c_str());
        return kTimeout;
    }
    if (m_heartbeatTimer.IsExpired(true))
        Send(ZUTARequest(ZUTACommand::Heartbeat));

    const os::Readiness ready = m_socket.Socket().Wait(true, m_socket.HasPendingSend() || HasBulkData(), 0);
    // First, since a device says why it hangs up before it does.
    if (ready.readable && Receive() != kOk)
        return kFailed;
    if (ready.writable) {
        if (!m_socket.HasPendingSend() && HasBulkData() && SendBulkData() != kOk)
            return kFailed;
        if (m_socket.FlushPending(nullptr) < 0)
            return kFailed;
    }
    return ready.readable || ready.writable ? 1 : ready.failed ? kFailed : 0;
}

int CZUTAStreamBase::Receive()
{
    if (const int held = m_socket.RecvToBuffer(nullptr); held <= 0)
        return held;
    CKXString& buffer = *m_socket.GetRecvBuffer();
    const int used = OnReceived(AsBytes(buffer.View()));
    if (used < 0)
        return used;
    buffer.EraseFront(used);
    if (IsStreaming())
        m_receiveTimer.Restart();
    return kOk;
}

void CZUTAStreamBase::EndConnection(int result)
{
    KX_Log("CZUTAStreamBase::OnPolling: %s, %d\n", UrlForLog().c_str(), result);
    OnStop();
    if (GetError() == kOk)
        Notify(m_reconnects ? KXEvent::SourceOpening : KXEvent::SourceFailed, result);
    AwaitReconnection();
}

void CZUTAStreamBase::AwaitReconnection()
{
    m_isDormant = !m_reconnects || GetError() == kNotSupported;
    m_reconnectTimer.Set(kReconnectMs);
}

int CZUTAStreamBase::OnStart()
{
    ClearAllStates();
    SetError(kOk);
    m_reconnectTimer.Set(0);
    m_heartbeatTimer.Set(0);
    const int result = m_socket.Open(Url().Host(), Url().Port());
    KX_Log("CZUTAStreamBase(%s): OnStart: %d\n", UrlForLog().c_str(), result);
    if (result != kOk) {
        Notify(KXEvent::SourceFailed, result);
        return result;
    }
    // What is received does not restart it before streaming, so this is the time for the whole opening.
    m_receiveTimer.Set(kOpeningTimeoutMs);
    m_startTick = KX_GetTickMs();
    return SendSetup();
}

void CZUTAStreamBase::OnStop()
{
    ClearAllStates();
    // Until the set-up has been accepted it is not known that the device takes plain requests.
    if (m_awaited != Awaited::Setup)
        SendTeardown();
    m_socket.Close();
    m_awaited = Awaited::Setup;
    m_media.Reset();
    m_memory.Clear();
    m_waitsForKeyFrame = NeedsKeyFrame(m_kind);
    m_isDormant = false;
    m_reconnectTimer.Set(0);
    KX_Log("CZUTAStreamBase(%s): OnStop.\n", UrlForLog().c_str());
}

int CZUTAStreamBase::SendSetup()
{
    return m_socket.Queue(ZUTARequest::Setup(m_kind));
}

void CZUTAStreamBase::SendTeardown()
{
    KX_Log("CZUTAStreamBase::SendTeardown: %s\n", UrlForLog().c_str());
    if (Send(ZUTARequest(ZUTACommand::Teardown)) == kOk)
        m_socket.FlushNow();
}

int CZUTAStreamBase::Send(const ZUTARequest& request)
{
    if (m_awaited == Awaited::Setup)
        return kWrongState;
    if (!request.Ok())
        return kBadArgument;
    return m_socket.Queue(request.Encode(CKXTime::NowLocal().ToTimeT(), m_checkBlockSize));
}

int CZUTAStreamBase::SendOpenRequest(const ZUTARequest& request)
{
    m_awaited = Awaited::Open;
    return Send(request);
}

std::vector<uint8_t> CZUTAStreamBase::Credentials() const
{
    CKXGuard guard(m_mutex);
    return ByteWriter().Text(Url().User()).Text("&&").Text(Url().Password()).U8(0).Text(m_customId).U8(0).Take();
}

int CZUTAStreamBase::PostWhileStreaming(CZUTASocket::Request request)
{
    return IsStreaming() ? PostRequest(std::move(request)) : kWrongState;
}

void CZUTAStreamBase::BeginStreaming()
{
    m_receiveTimer.Set(m_receiveTimeoutMs);
    m_heartbeatTimer.Set(kHeartbeatMs);
    SetState(kStreamRunning);
}

int CZUTAStreamBase::OnReceived(ByteSpan bytes)
{
    ByteReader in(bytes);
    while (!m_stopsAfterPass && in.Remaining() >= (m_media.IsCollecting() ? 1 : kZUTAHeaderSize)) {
        const ByteSpan rest = bytes.subspan(in.Position());
        const int used = m_awaited == Awaited::Setup                               ? OnRecvSetup(ZUTAMsgHeader(rest))
                         : m_media.IsCollecting() || ZUTAMsgHeader(rest).IsMedia() ? OnRecvMedia(rest)
                                                                                   : OnRecvReply(rest);
        if (used < 0)
            return used;
        if (used == 0)
            break;
        in.Skip(size_t(used));
    }
    return int(in.Position());
}

int CZUTAStreamBase::OnRecvSetup(const ZUTAMsgHeader& reply)
{
    if (reply.Command() != ZUTACommand::Setup) {
        Notify(KXEvent::SetupRefused, reply.Command() == ZUTACommand::OlderDevice ? kOlderDevice : kNotSupported);
        return kFailed;
    }
    ByteReader fields = reply.At(ZUTAMsgHeader::kLengthOffset);
    const int status = fields.U8();
    const int encryptionMode = fields.U8();
    const int usesCheckBlock = fields.U8();
    if (usesCheckBlock > 1)
        return kNotSupported;

    KX_Log("CZUTAStreamBase::OnRecvSetup: %s\n", UrlForLog().c_str());
    if (status == kSetupUnsupported) {
        Notify(KXEvent::SetupRefused, kNotSupported);
        return kFailed;
    }
    if (status != 0 || encryptionMode != 0)
        return Fail(status != 0 ? status : kNotSupported);

    m_checkBlockSize = usesCheckBlock ? kZUTACheckBlockSize : 0;
    m_awaited = Awaited::Nothing;
    const int result = SendOpen();
    return result == kOk ? int(kZUTAHeaderSize) : Fail(result);
}

int CZUTAStreamBase::OnRecvMedia(ByteSpan bytes)
{
    const CMediaCollector::Step step = m_media.Collect(bytes);
    if (step.frame) {
        m_waitsForKeyFrame = m_waitsForKeyFrame && !step.frame->IsKeyKind();
        if (!m_waitsForKeyFrame && !TestState(kStreamHeld))
            Emit(KXEvent::PacketReceived, step.frame.Get(), reinterpret_cast<intptr_t>(m_media.Header()));
    }
    return int(step.consumed);
}

// How a device computes the check block is not known, so any is accepted.
int CZUTAStreamBase::OnRecvReply(ByteSpan bytes)
{
    const ZUTAMsgHeader header(bytes);
    const size_t parameterSize = header.Command() == ZUTACommand::Extended ? header.Fields().U16() : 0;
    if (header.Length() < parameterSize + m_checkBlockSize)
        return kFailed;
    const size_t size = kZUTAHeaderSize + header.Length();
    if (bytes.size() < size)
        return 0;

    const ZUTAMsgHeader reply(bytes.first(size));
    int result = kOk;
    // A notice may come before the answer to the open.
    if (m_awaited == Awaited::Open && reply.Command() != ZUTACommand::Extended) {
        m_awaited = Awaited::Nothing;
        result = OnRecvOpen(reply);
    }
    if (result == kOk)
        result = Dispatch(reply, bytes.subspan(kZUTAHeaderSize, parameterSize));
    return result == kOk ? int(size) : result;
}

int CZUTAStreamBase::Dispatch(const ZUTAMsgHeader& reply, ByteSpan parameters)
{
    switch (reply.Command()) {
    case ZUTACommand::Heartbeat: return OnRecvHeartbeat(reply);
    case ZUTACommand::PlayLive:
    case ZUTACommand::AudioToDevice:
    case ZUTACommand::AudioFromDevice:
    case ZUTACommand::Snapshot: return OnRecvPlay(reply);
    case ZUTACommand::Seek: return OnRecvSeek(reply);
    case ZUTACommand::Pause: return OnRecvPause(reply);
    case ZUTACommand::EndOfFile: return OnRecvEnd();
    case ZUTACommand::Switch: return OnRecvSwitch(reply);
    case ZUTACommand::Resume: return OnRecvResume(reply);
    case ZUTACommand::MakeKeyFrame: return OnRecvMakeKeyFrame(reply);
    case ZUTACommand::Bitrate: return OnRecvBitrate(reply);
    case ZUTACommand::UploadData: return OnRecvUpgrade(reply);
    case ZUTACommand::Extended: return OnRecvExtended(reply, parameters);
    default: return kOk;
    }
}

int CZUTAStreamBase::OnRecvOpen(const ZUTAMsgHeader& reply)
{
    KX_Log("CZUTAStreamBase::OnRecvOpen: %s\n", UrlForLog().c_str());
    return reply.Status() != 0 ? Fail(GetLoginError(reply.Status())) : SendPlay();
}

int CZUTAStreamBase::OnRecvPlay(const ZUTAMsgHeader& reply)
{
    KX_Log("CZUTAStreamBase::OnRecvPlay: %s, %d\n", UrlForLog().c_str(), reply.Status());
    if (reply.Status() != 0)
        return Fail(reply.Status());
    BeginStreaming();
    Notify(KXEvent::SourceStarted, kOk);
    return kOk;
}

int CZUTAStreamBase::OnRecvHeartbeat(const ZUTAMsgHeader& reply)
{
    m_heartbeatTimer.Set(kHeartbeatMs);
    for (const auto& dismissal : kDismissals) {
        if (reply.Status() == dismissal.status)
            return Fail(GetLoginError(dismissal.status));
    }
    return kOk;
}

int CZUTAStreamBase::OnRecvExtended(const ZUTAMsgHeader& reply, ByteSpan parameters)
{
    if (reply.Fields().Skip(sizeof(uint16_t)).U8() != kExtendedNotice || parameters.size() < 2)
        return kOk;
    for (const auto& dismissal : kDismissals) {
        if (parameters[0] == dismissal.notice)
            return Fail(GetLoginError(dismissal.status));
    }
    return kOk;
}

int CZUTAStreamBase::OnPacket(CPacket* packet)
{
    if (!packet)
        return kBadArgument;
    if (packet->IsVideoFrame() && m_startTick != 0) {
        KX_Log("CZUTAStreamBase(%s): first frame after %d ms.\n", UrlForLog().c_str(),
               int(KX_GetTickMs() - std::exchange(m_startTick, 0)));
    }
    m_memory.Remember(*packet);
    Emit(KXEvent::PacketReceived, packet);
    m_receiveTimer.Set(kPacketTimeoutMs);
    return kOk;
}

void CZUTAStreamBase::Notify(KXEvent code, int value, int extra)
{
    SetError(value);
    CKXMsg message = MakeStateMessage(Url(), value, extra);
    Emit(code, &message);
}

int CZUTAStreamBase::Fail(int error)
{
    Notify(KXEvent::SourceFailed, error);
    return kFailed;
}

int CZUTAStreamBase::NotifyRefusal(KXEvent code, const ZUTAMsgHeader& reply)
{
    if (reply.Status() != 0) {
        Notify(code, reply.Status());
        SetError(kOk);
    }
    return kOk;
}

void CZUTAStreamBase::EmitExtendedReply(const ZUTAMsgHeader& reply)
{
    std::vector<uint8_t> bytes(reply.Bytes().begin(), reply.Bytes().end());
    Emit(KXEvent::ExtendedReply, bytes.data(), intptr_t(bytes.size()));
}
