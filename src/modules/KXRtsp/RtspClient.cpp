/*
 * Runs one RTSP stream as a state machine that a shared worker's thread polls. Start picks the
 * transport from the URL's scheme and attaches OnPolling; a pass then opens a session through
 * OnStart or moves the open one along through OnTimer, and a negative result tears it down and
 * sets the retry delay. The session answers through the Owner methods, which queue events for the
 * end of the pass. m_mutex guards what callers on other threads may ask for: the worker, the
 * description and the head packet.
 */
#include "KXRtsp/RtspClient.h"

#include "KXMedia/KXMsg.h"
#include "KXRtsp/RtspEnding.h"
#include "KXRtsp/RtspModule.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXText.h"

#include <algorithm>

namespace {

constexpr int kPassMs = 5;
constexpr uint32_t kRetryMs = 10000;
constexpr uint32_t kReplyTimeoutMs = 20000;
constexpr uint32_t kFrameTimeoutMs = 10000;
// A firewall or NAT that keeps datagrams out shows as silence after PLAY; interleaved TCP passes where they do not.
constexpr uint32_t kUdpSilenceMs = 3000;
// 8 bits times 1024 bytes, so a rate of 4,096,000 is reported as 500.
constexpr int kBitsPerKilobyte = 8192;

constexpr std::pair<std::string_view, Transport> kSchemes[] = {{"rtsp", Transport::Interleaved},
                                                               {"rtspu", Transport::Udp},
                                                               {"rtspm", Transport::Multicast},
                                                               {"rtsph", Transport::Tunnel}};

// The URL goes into every request line as it is, and the credentials into a header, where neither can escape all.
bool CanBeSent(const CKXUrl& url)
{
    return !url.Host().empty() && url.Port() != 0 && KX_IsRequestWord(url.Plain()) &&
           !KX_HasControlCharacter(url.User()) && !KX_HasControlCharacter(url.Password());
}

// Subscribers see four outcomes only. The kWrongState and kBadArgument of Start both arrive as
// kNetworkError.
int ToLoginResult(int result)
{
    switch (result) {
    case kOk:
    case kTimeout: return result;
    case kCheckFailed: return kLoginRefused;
    default: return kNetworkError;
    }
}

} // namespace

int KXRtsp_GetModuleOps(KXModuleOps* ops)
{
    // Sessions that are still ending run this module's code on a worker's thread, so uninit gives
    // them time to finish.
    return KX_FillModuleOps(ops, {.uninit = []() -> int {
                                      RtspEnding::WaitForAll();
                                      return kOk;
                                  },
                                  .createInterface = KXRtsp_CreateInterface});
}

KXPtr<IKXInterface> KXRtsp_CreateInterface(const char* name, const char* url)
{
    if (!KX_StrEqual(name, "IKXStream") || KX_StrIsEmpty(url))
        return nullptr;
    const CKXUrl parsed(url);
    const auto isItsScheme = [&](const auto& scheme) { return parsed.HasScheme(scheme.first); };
    if (!parsed.IsEmpty() && std::none_of(std::begin(kSchemes), std::end(kSchemes), isItsScheme))
        return nullptr;
    return KXMake<CRTSPClient>();
}

int CRTSPClient::Open(const CKXUrl& url)
{
    // A running client keeps its URL, since the worker's thread reads it without the lock; Start
    // then reports kWrongState.
    if (const CKXGuard guard(m_mutex); !m_worker)
        IKXStream::Open(url);
    return Start();
}

int CRTSPClient::Start()
{
    std::unique_lock lock(m_mutex);
    if (m_worker || !CanBeSent(Url())) {
        const int result = m_worker ? kWrongState : kBadArgument;
        // Released before the event goes out, as a subscriber may call Stop or GetMediaDesc, which
        // take the same mutex.
        lock.unlock();
        Notify(KXEvent::DeviceLogin, result);
        return result;
    }
    const auto* scheme = std::find_if(std::begin(kSchemes), std::end(kSchemes),
                                      [&](const auto& each) { return each.first == Url().Scheme(); });
    if (scheme == std::end(kSchemes))
        return kNotSupported;

    m_transport = scheme->second;
    m_hasFallenBack = false;
    // Only the scheme's name is replaced: "rtspu" is cut off and the rest, from "://" on, follows
    // "rtsp". Url() keeps the text the client was opened with.
    m_requestUrl.Parse("rtsp" + Url().Full().substr(scheme->first.size()));
    m_retry.Set(0);
    m_run = std::make_shared<bool>();
    m_worker = RtspWorker::Acquire();
    // Passes use this plain pointer, because Stop moves m_worker away under the mutex while a pass
    // may be running.
    m_serving = m_worker.get();
    return m_worker->pool.Attach(this, KXCallback<&CRTSPClient::OnPolling>);
}

// Moving the worker out under the lock leaves the teardown to one caller, and a second Stop finds
// nothing to do. Detach is called unlocked, so that a pass inside OnDescribed or EmitFrame can
// still take the mutex.
int CRTSPClient::Stop()
{
    std::unique_lock lock(m_mutex);
    const std::shared_ptr<RtspWorker> worker = std::move(m_worker);
    lock.unlock();
    if (worker) {
        worker->pool.Detach(this, KXCallback<&CRTSPClient::OnPolling>);
        // When a subscriber calls Stop from within EmitEvents, this drops the events still to be
        // emitted there.
        m_run.reset();
        OnStop(*worker);
    }
    return kOk;
}

int CRTSPClient::GetBitRate()
{
    return int(m_bitRate.GetBitRate() / kBitsPerKilobyte);
}

int CRTSPClient::GetMediaDesc(KXPtr<CKXMediaDesc>& desc)
{
    const CKXGuard guard(m_mutex);
    // The caller gets a copy, as EmitFrame goes on updating the held description.
    desc = m_desc ? m_desc->Clone() : nullptr;
    return desc ? kOk : kWrongState;
}

int CRTSPClient::GetHeadPacket(KXPtr<CPacket>& packet)
{
    const CKXGuard guard(m_mutex);
    packet = m_lastKeyFrame;
    return packet ? kOk : kWrongState;
}

void CRTSPClient::OnPolling(const CKXMessageT*, uint64_t, int* wait)
{
    // A client that waits for its retry leaves *wait alone, so it does not shorten the worker's
    // sleep.
    if (!m_session && m_retry.GetDuration() != 0 && !m_retry.IsExpired())
        return;
    // A camera counts a session until it has answered its TEARDOWN.
    if (!m_session && RtspEnding::IsEnding(Url().Full())) {
        *wait = std::min(*wait, kPassMs);
        return;
    }
    // Taken before the call, as both branches change m_session. A disconnect is reported only for
    // a session that an earlier pass had opened.
    const bool wasStarted = m_session != nullptr;
    const int result = wasStarted ? OnTimer() : OnStart();
    if (result < 0) {
        m_events.push_back({KXEvent::DeviceLogin, result});
        if (wasStarted)
            m_events.push_back({KXEvent::DeviceDisconnected});
        OnStop(*m_serving);
        // Duration 0 starts again on the next pass.
        m_retry.Set(result == RtspSession::kSessionGone ? 0 : kRetryMs);
    }
    *wait = std::min(*wait, result > 0 ? 0 : kPassMs);
    EmitEvents();
}

int CRTSPClient::OnStart()
{
    m_socket = std::make_unique<CRTSPSocket>();
    // On failure there is no session yet, so OnStop just drops the socket and hands nothing to
    // RtspEnding.
    if (m_socket->Begin(m_requestUrl, m_transport) != kOk)
        return kFailed;
    KX_Log("RTSP Client(%s): OnStart.\n", m_requestUrl.ForLog().c_str());
    // One limit for the whole way to PLAY, not one for each reply; OnPlaying or a frame sets it
    // anew.
    m_silence.Set(kReplyTimeoutMs);
    m_udpSilence.Set(0);
    m_session = std::make_unique<RtspSession>(static_cast<Owner&>(*this), m_requestUrl, m_transport, m_hasFallenBack);
    return m_session->SendDescribe();
}

// Positive when more may be waiting to be read.
int CRTSPClient::OnTimer()
{
    if (const int result = m_session->SendKeepAliveIfDue(); result != kOk)
        return result;
    const bool tracksHaveMore = m_session->PollTracks(m_serving->watcher);
    const int exchanged = m_socket->Exchange(m_serving->watcher);
    const int consumed = exchanged < 0 ? exchanged : m_session->OnReceived(m_socket->Received());
    if (consumed < 0)
        return consumed;
    // Bytes that OnReceived did not use stay buffered, so a message that is only partly here is
    // tried again on a later pass.
    m_socket->Consume(consumed);

    if (m_udpSilence.IsExpired() && m_session->FallBack("No packet over UDP")) {
        // The new session starts once this one has ended, and the viewer hears of it only as a new start.
        OnStop(*m_serving);
        m_retry.Set(0);
        // kOk keeps OnPolling from queuing a failed login and a disconnect, and from setting the
        // retry to 10 s.
        return kOk;
    }
    if (m_silence.IsExpired()) {
        KX_Log("RTSP Client(%s): Timeout.\n", m_requestUrl.ForLog().c_str());
        return kTimeout;
    }
    // Becomes 1 or 0: OnPolling asks for the next pass at once for 1, and within 5 ms for 0.
    return tracksHaveMore || exchanged > 0;
}

void CRTSPClient::OnStop(RtspWorker& worker)
{
    if (m_session) {
        // A later session of this start begins where this one ended.
        if (m_session->HasFallenBack()) {
            m_transport = m_session->GetTransport();
            m_hasFallenBack = true;
        }
        KX_Log("RTSP Client(%s): OnStop.\n", m_requestUrl.ForLog().c_str());
        // The URL is given as it was opened, scheme included, because OnPolling asks IsEnding
        // about that same text.
        RtspEnding::Begin(Url().Full(), std::move(m_socket), std::move(m_session), worker);
    }
    m_session.reset();
    m_socket.reset();
    const CKXGuard guard(m_mutex);
    m_desc.Reset();
    m_lastKeyFrame.Reset();
}

void CRTSPClient::EmitEvents()
{
    // Kept on the stack, like the list that the loop takes out of m_events, since the client may
    // be gone after any emit.
    const std::weak_ptr<bool> run = m_run;
    for (const Event& event : std::exchange(m_events, {})) {
        if (run.expired())
            return;
        if (event.frame)
            EmitFrame(*event.frame);
        else
            Notify(event.code, event.result);
    }
}

// A new subscriber starts from the head packet, so that must not run ahead of the frames that are emitted.
void CRTSPClient::EmitFrame(CPacket& frame)
{
    if (const CKXGuard guard(m_mutex); m_desc) {
        if (frame.IsKeyKind())
            m_lastKeyFrame = KXRetain(&frame);
        // A frame goes into the description only while its kind, audio or video, is still missing
        // there.
        if (frame.IsAudioFrame() ? !m_desc->audio : !m_desc->video)
            m_desc->Update(&frame);
    }
    Emit(KXEvent::PacketReceived, &frame);
}

int CRTSPClient::Notify(KXEvent code, int result)
{
    CKXMsg message(ToLoginResult(result));
    message.url = Url();
    Emit(code, &message);
    return kOk;
}

os::SocketAddress CRTSPClient::ServerAddress() const
{
    return m_socket->RemoteAddress().Get().value_or(os::SocketAddress());
}

void CRTSPClient::OnDescribed(KXPtr<CKXMediaDesc> desc)
{
    const CKXGuard guard(m_mutex);
    m_desc = std::move(desc);
}

void CRTSPClient::OnPlaying()
{
    m_silence.Set(kReplyTimeoutMs);
    // Over unicast UDP the first frame has 3 s before OnTimer tries the other transport; otherwise
    // it has 20 s until the timeout. After each frame the limit is 10 s.
    m_udpSilence.Set(m_session->GetTransport() == Transport::Udp ? kUdpSilenceMs : 0);
    m_events.push_back({KXEvent::DeviceLogin});
    m_events.push_back({KXEvent::SourceStarted});
}

int CRTSPClient::OnPacket(const KXPtr<CPacket>& frame)
{
    m_bitRate.AddBytes(frame->GetPayloadLength());
    m_silence.Set(kFrameTimeoutMs);
    m_udpSilence.Set(0);
    m_events.push_back({KXEvent::PacketReceived, kOk, frame});
    return kOk;
}
