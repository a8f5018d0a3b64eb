#include "KXRtsp/RtspSession.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXText.h"

#include <algorithm>

namespace {

constexpr int kUnauthorized = 401;
constexpr int kMethodNotAllowed = 405;
constexpr int kSessionNotFound = 454;
constexpr int kUnsupportedTransport = 461;
constexpr int kNotImplemented = 501;
constexpr char kInterleavedMark = '$';
// A first challenge, then one with a new nonce.
constexpr int kMostChallenges = 2;
constexpr uint32_t kLeastKeepAliveMs = 1000;

// In the order of choice. The last is always understood.
constexpr std::pair<std::string_view, const char*> kKeepAlives[] = {{"SET_PARAMETER", "SET_PARAMETER %s RTSP/1.0\r\n"},
                                                                    {"GET_PARAMETER", "GET_PARAMETER %s RTSP/1.0\r\n"},
                                                                    {"OPTIONS", "OPTIONS %s RTSP/1.0\r\n"}};
constexpr size_t kOptions = std::size(kKeepAlives) - 1;

bool Lists(std::string_view methods, std::string_view method)
{
    while (!methods.empty()) {
        if (KX_Trim(KX_TakeUntil(methods, ',')) == method)
            return true;
    }
    return false;
}

bool IsAnswerable(std::string_view challenge)
{
    CKXHTTPAuthen offer;
    return offer.Parse(challenge) == kOk && (offer.algorithm.empty() || KX_EqualNoCase(offer.algorithm, "MD5") ||
                                             KX_EqualNoCase(offer.algorithm, "MD5-sess"));
}

bool IsMediaLine(std::string_view line)
{
    return line.starts_with("m=");
}

} // namespace

RtspSession::RtspSession(Owner& owner, const CKXUrl& url, Transport transport, bool hasFallenBack)
    : m_owner(&owner), m_url(url), m_transport(transport), m_hasFallenBack(hasFallenBack), m_sessionUrl(url.Plain()),
      m_awaitsEnd(KX_TextAfter(url.Path(), "starttime=") || ParsePlaybackStart(url.Plain()))
{
    m_authen.SetUser(url.User(), url.Password());
}

int RtspSession::Send(Request request, const char* requestLine, const std::string& url, const std::string& headers)
{
    std::string text = KX_Format(requestLine, url.c_str());
    std::string authorization;
    if (const int result = m_authen.Authorization(authorization, text.substr(0, text.find(' ')), url); result != kOk)
        return result;
    m_lastSent = {request, requestLine, url, headers};
    text += KX_Format("CSeq: %u\r\n", m_nextCSeq++);
    if (!m_sessionId.empty())
        text += KX_Format("Session: %s\r\n", m_sessionId.c_str());
    text += headers;
    if (!authorization.empty())
        text += KX_Format("Authorization: %s\r\n", authorization.c_str());
    text += KX_Format("User-Agent: %s\r\n\r\n", "RTSPClient/1.0");
    m_pending = request;
    m_owner->QueueRequest(text);
    return kOk;
}

int RtspSession::SendDescribe()
{
    return Send(Request::Describe, "DESCRIBE %s RTSP/1.0\r\n", m_url.Plain(), "Accept: application/sdp\r\n");
}

// Without a track or a session id nothing is sent, and the session ends by its owner's time-out.
int RtspSession::SendSetupOrPlay()
{
    for (const auto& track : m_tracks) {
        if (track->GetState() == CRTPSocket::State::New) {
            return Send(Request::Setup, "SETUP %s RTSP/1.0\r\n", track->ControlUrl(),
                        track->BuildTransport(m_transport, m_owner->ServerAddress().GetFamily()));
        }
    }
    return m_sessionId.empty() ? kOk : Send(Request::Play, "PLAY %s RTSP/1.0\r\n", m_sessionUrl);
}

// A request still unanswered holds it back.
int RtspSession::SendKeepAliveIfDue()
{
    if (!m_keepAlive.IsExpired() || m_pending != Request::None)
        return kOk;
    m_keepAlive.Set(0);
    return Send(Request::KeepAlive, kKeepAlives[m_keepAliveMethod].second, m_sessionUrl);
}

void RtspSession::End(Owner& owner)
{
    m_owner = &owner;
    m_isEnding = true;
    if (m_sessionId.empty() && m_pending == Request::Setup)
        return;
    // The answer to a request that is out comes before the TEARDOWN's. No session comes of a DESCRIBE.
    m_repliesBeforeTeardown = m_sessionId.empty() || m_pending == Request::None ? 0 : 1;
    m_pending = Request::None;
    SendTeardown();
}

// Without a session the server has nothing to end.
void RtspSession::SendTeardown()
{
    if (!m_sessionId.empty())
        Send(Request::Teardown, "TEARDOWN %s RTSP/1.0\r\n", m_sessionUrl);
}

int RtspSession::OnReceived(std::string_view bytes)
{
    size_t consumed = 0;
    while (consumed < bytes.size()) {
        const std::string_view rest = bytes.substr(consumed);
        const bool isMedia = rest[0] == kInterleavedMark && m_reply.code == CRTSPCommand::kNoHead;
        const int taken = isMedia ? OnRecvInterleaved(AsBytes(rest)) : OnRecvResponse(rest);
        if (taken < 0)
            return taken;
        if (taken == 0)
            break;
        consumed += size_t(taken);
    }
    NoticeEndOfRecording();
    return int(consumed);
}

int RtspSession::OnRecvInterleaved(ByteSpan bytes)
{
    ByteReader in(bytes);
    const int channel = in.Skip(1).U8();
    const ByteSpan packet = in.Bytes(in.U16BE());
    if (!in.Ok())
        return 0;
    // What comes after the end was asked for is nobody's.
    for (const auto& track : m_tracks) {
        if (m_isEnding || track->OnInterleaved(channel, packet))
            break;
    }
    return int(in.Position());
}

int RtspSession::OnRecvResponse(std::string_view bytes)
{
    const int consumed = m_reply.ParseResponse(bytes);
    if (consumed < 0 || !m_reply.IsComplete())
        return consumed;
    const int result = m_isEnding ? OnReplyWhileEnding() : OnReply(std::exchange(m_pending, Request::None));
    m_reply.Reset();
    return result != kOk ? result : consumed;
}

int RtspSession::OnReply(Request request)
{
    if (m_reply.code == kUnauthorized && request != Request::Teardown && request != Request::None)
        return OnUnauthorized();
    m_challenges = 0;
    if (m_reply.code == kSessionNotFound && !m_sessionId.empty())
        return kSessionGone;
    const bool isAccepted = m_reply.code == CRTSPCommand::kStatusOk;
    switch (request) {
    case Request::Describe: return isAccepted ? OnDescribeReply() : kFailed;
    case Request::Setup:
        if (m_reply.code == kUnsupportedTransport)
            return OnTransportRefused();
        return isAccepted ? OnSetupReply() : kFailed;
    case Request::Play: return isAccepted ? OnPlayReply() : kFailed;
    case Request::Options:
        if (isAccepted)
            ChooseKeepAlive();
        break;
    case Request::KeepAlive: return OnKeepAliveReply();
    case Request::None: KX_Log("RTSP Client(%s): State Error\n", m_url.ForLog().c_str()); break;
    case Request::Teardown: break;
    }
    return kOk;
}

// Replies come in the order of their requests, and the answer to the SETUP that was out names the session to end.
int RtspSession::OnReplyWhileEnding()
{
    if (m_repliesBeforeTeardown > 0) {
        --m_repliesBeforeTeardown;
        return kOk;
    }
    if (std::exchange(m_pending, Request::None) == Request::Setup) {
        if (m_reply.code == CRTSPCommand::kStatusOk)
            m_sessionId = m_reply.sessionId;
        SendTeardown();
    }
    return kOk;
}

// Basic credentials went with the first request, so only Digest is worth an answer: a first challenge, or a new nonce
// for credentials that were right (RFC 7616's stale). The request goes again.
int RtspSession::OnUnauthorized()
{
    using Kind = CRTSPAuthen::Kind;
    const bool heldDigest = m_authen.kind == Kind::Digest;
    // A server may offer SHA-256 first (RFC 7616), and MD5 after it.
    // One of another algorithm alone is not answered at all: an answer by MD5 would only be refused.
    const bool takesSecond = !IsAnswerable(m_reply.challenge) && IsAnswerable(m_reply.secondChallenge);
    if (!takesSecond && !IsAnswerable(m_reply.challenge))
        return kCheckFailed;
    if (m_authen.Parse(takesSecond ? m_reply.secondChallenge : m_reply.challenge) != kOk ||
        m_authen.kind != Kind::Digest || (heldDigest && !m_authen.stale) || ++m_challenges > kMostChallenges)
        return kCheckFailed;
    const Sent again = m_lastSent;
    return Send(again.request, again.requestLine, again.url, again.headers);
}

// Any other answer will do: a server that does not know the method has still heard from us. One that says so is asked
// the next way at once, since waiting for the next tick would let its session lapse, and that way from then on.
int RtspSession::OnKeepAliveReply()
{
    const bool isRefused = m_reply.code == kMethodNotAllowed || m_reply.code == kNotImplemented;
    if (isRefused && m_keepAliveMethod < kOptions) {
        ++m_keepAliveMethod;
        return Send(Request::KeepAlive, kKeepAlives[m_keepAliveMethod].second, m_sessionUrl);
    }
    m_keepAlive.Set(m_keepAliveMs);
    return kOk;
}

// Some servers close the connection on a method that they do not know, so the keep-alive is one that they list.
void RtspSession::ChooseKeepAlive()
{
    if (m_reply.publicMethods.empty())
        return;
    m_keepAliveMethod = 0;
    while (m_keepAliveMethod < kOptions && !Lists(m_reply.publicMethods, kKeepAlives[m_keepAliveMethod].first))
        ++m_keepAliveMethod;
}

int RtspSession::OnDescribeReply()
{
    CSDPParser sdp;
    int result = sdp.Load(m_reply);
    if (result == kOk)
        result = ParseDescription(sdp);
    if (result == kOk) {
        ReportTracks();
        result = SendSetupOrPlay();
    }
    return result;
}

int RtspSession::ParseDescription(CSDPParser& sdp)
{
    std::vector<std::string_view> lines;
    bool isMulticast = false;
    while (const auto line = sdp.NextLine()) {
        lines.push_back(*line);
        if (line->starts_with("c=IN IP4 "))
            isMulticast = IsMulticastAddress(*KX_TextAfter(*line, "IP4 "));
    }
    auto section = std::find_if(lines.begin(), lines.end(), IsMediaLine);
    if (section == lines.end())
        return kBadData;
    if (isMulticast)
        m_transport = Transport::Multicast;

    // A session-level control is the aggregate URL (RFC 2326 C.1.1), and "*" that of the base.
    const bool hasContentBase = !m_reply.contentBase.empty();
    const std::string base = hasContentBase ? ResolveContentBase(m_reply.contentBase, m_url) : m_url.Plain();
    m_sessionUrl = base;
    for (auto line = lines.begin(); line != section; ++line) {
        if (line->starts_with("a=control:") && *line != "a=control:" && *line != "a=control:*")
            m_sessionUrl = ResolveControl(*KX_TextAfter(*line, ":"), base);
    }
    const std::string& controlBase = hasContentBase ? base : m_sessionUrl;

    while (section != lines.end()) {
        const auto next = std::find_if(section + 1, lines.end(), IsMediaLine);
        AddTrack({section, next}, controlBase);
        section = next;
    }
    return kOk;
}

void RtspSession::AddTrack(std::span<const std::string_view> section, const std::string& controlBase)
{
    auto track = std::make_unique<CRTPSocket>();
    if (track->Init(section, m_url.Plain(), controlBase, [this](const auto& frame) { m_owner->OnPacket(frame); }) !=
        kOk)
        return;
    if (std::any_of(m_tracks.begin(), m_tracks.end(),
                    [&](const auto& held) { return held->IsVideo() == track->IsVideo(); }))
        return;
    if (const CKXVideoHead* head = track->Media().GetHead())
        m_owner->OnTrackHead(*head);
    const auto place = track->IsVideo() ? m_tracks.begin() : m_tracks.end();
    m_tracks.insert(place, std::move(track));
}

void RtspSession::ReportTracks()
{
    const std::string name = m_url.ForLog();
    KXPtr<CKXMediaDesc> desc = CKXMediaDesc::Create(CKXMediaDesc::kNetwork);
    for (const auto& track : m_tracks) {
        track->FillMediaDesc(*desc);
        if (track->IsVideo())
            KX_Log("RTSP Client(%s): Used Time = %.3f s\n", name.c_str(), double(KX_GetTickMs() - m_startTick) / 1000);
    }
    if (const auto& video = desc->video)
        KX_Log("RTSP Client(%s): Video: w = %d, h = %d, codec = 0x%02x\n", name.c_str(), video->Width(),
               video->Height(), video->Codec());
    if (desc->audio)
        KX_Log("RTSP Client(%s): Audio: codec = 0x%02x\n", name.c_str(), desc->audio->codec);
    m_owner->OnDescribed(std::move(desc));
}

int RtspSession::OnSetupReply()
{
    if (m_sessionId.empty()) {
        m_sessionId = m_reply.sessionId;
        m_keepAliveMs = std::max(m_reply.sessionTimeoutSeconds * 1000u / 2, kLeastKeepAliveMs);
    }
    for (const auto& track : m_tracks) {
        if (track->GetState() != CRTPSocket::State::SetupSent)
            continue;
        if (track->ParseTransport(m_reply.transport, m_owner->ServerAddress()) != kOk) {
            KX_Log("RTSP Client(%s): Unsupported transport: %s\n", m_url.ForLog().c_str(), m_reply.transport.c_str());
            return kNotSupported;
        }
    }
    return SendSetupOrPlay();
}

bool RtspSession::FallBack(const char* reason)
{
    const Transport other = OtherTransport(m_transport);
    if (m_hasFallenBack || other == Transport::None)
        return false;
    KX_Log("RTSP Client(%s): %s, trying %s\n", m_url.ForLog().c_str(), reason,
           other == Transport::Udp ? "UDP" : "interleaved TCP");
    m_hasFallenBack = true;
    m_transport = other;
    return true;
}

// Some servers give only UDP, and others only TCP; either answers 461 to the other.
int RtspSession::OnTransportRefused()
{
    if (!FallBack("Transport refused"))
        return kFailed;
    for (const auto& track : m_tracks) {
        if (track->GetState() == CRTPSocket::State::SetupSent)
            track->ForgetSetup();
    }
    return SendSetupOrPlay();
}

// The OPTIONS reply says how to keep the session; until it comes, the keep-alive waits.
int RtspSession::OnPlayReply()
{
    for (const auto& track : m_tracks)
        track->Play(FirstSequenceOf(m_reply.rtpInfo, track->ControlUrl()));
    m_keepAlive.Set(m_keepAliveMs);
    m_owner->OnPlaying();
    return Send(Request::Options, kKeepAlives[kOptions].second, m_sessionUrl);
}

bool RtspSession::PollTracks(SocketWatcher& watcher)
{
    bool hasMore = false;
    for (const auto& track : m_tracks)
        hasMore |= track->Poll(watcher);
    NoticeEndOfRecording();
    return hasMore;
}

// From a live source a BYE means nothing that the time-out would not tell.
void RtspSession::NoticeEndOfRecording()
{
    if (!m_awaitsEnd || m_tracks.empty() ||
        !std::all_of(m_tracks.begin(), m_tracks.end(), [](const auto& track) { return track->HasSaidBye(); }))
        return;
    m_awaitsEnd = false;
    for (const auto& track : m_tracks)
        track->Media().Finish();
    m_owner->OnEndOfRecording();
}
