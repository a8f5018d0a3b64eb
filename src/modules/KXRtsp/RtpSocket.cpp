#include "KXRtsp/RtpSocket.h"

#include "KXRtsp/rtpaudio.h"
#include "KXRtsp/rtph264.h"
#include "KXRtsp/rtph265.h"
#include "KXRtsp/rtpjpeg.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXText.h"

namespace {

constexpr int kSocketBufferSize = 524288;
constexpr size_t kLargestDatagram = 65536;
constexpr int kNoStaticType = -1;

template <class Media>
std::unique_ptr<CRTPMedia> Make()
{
    return std::make_unique<Media>();
}

constexpr struct {
    std::string_view name;
    // For a section without "a=rtpmap:".
    int staticType;
    std::unique_ptr<CRTPMedia> (*make)();
} kEncodings[] = {{"H264/", kNoStaticType, Make<CRTPH264>},
                  {"H265/", kNoStaticType, Make<CRTPH265>},
                  {"PCMU/", 0, Make<CRTPPCMU>},
                  {"PCMA/", 8, Make<CRTPPCMA>},
                  {"G726-32/", 104, Make<CRTPADPCM>},
                  {"G726-40/", 105, Make<CRTPADPCMLE>},
                  {"JPEG/", kNoStaticType, Make<CRTPMJPEG>},
                  {"MPEG4-GENERIC/", kNoStaticType, Make<CRTPAAC>}};

os::Socket OpenUdp(const os::SocketAddress& local, bool isShared)
{
    os::Socket socket = os::Socket::Udp(local.GetFamily());
    if (isShared)
        socket.SetReuseAddress();
    socket.SetReceiveBufferSize(kSocketBufferSize);
    return socket.Bind(local) ? std::move(socket) : os::Socket();
}

os::Socket MulticastOpen(const std::string& group, uint16_t port)
{
    const auto address = os::SocketAddress::Resolve(group);
    os::Socket socket = OpenUdp(os::SocketAddress(os::Family::V4, port), true);
    if (address && socket.JoinGroup(*address))
        return socket;
    KX_Log("MulticastOpen error for %s, %s\n", group.c_str(), std::to_string(port).c_str());
    return {};
}

void ConnectUdp(const os::Socket& socket, const os::SocketAddress& peer)
{
    if (socket.IsOpen() && peer.Port() != 0 && socket.Connect(peer) == os::Socket::Connecting::Done)
        KX_Log("UDP connect [%s: %d] success!\n", peer.Host().c_str(), peer.Port());
}

} // namespace

std::string ResolveControl(std::string_view value, const std::string& base)
{
    if (value.find(':') < value.find('/'))
        return std::string(value);
    return base + (base.ends_with('/') || value.starts_with('/') ? "" : "/") + std::string(value);
}

// Closing a socket takes it out of its group.
CRTPSocket::~CRTPSocket()
{
    if (m_transport.kind == Transport::Multicast && m_rtp.IsOpen())
        KX_Log("Drop multicast membership success!\n");
}

int CRTPSocket::Init(std::span<const std::string_view> section, const std::string& streamUrl,
                     const std::string& controlBase, const CRTPMedia::FrameSink& sink)
{
    if (section.empty())
        return kBadArgument;
    m_isVideo = section[0].starts_with("m=video ");
    const auto payloadType = KX_NumberAfter<uint8_t>(section[0], " RTP/AVP ");
    if (!payloadType || (!m_isVideo && !section[0].starts_with("m=audio ")))
        return kNotSupported;
    m_payloadType = *payloadType;
    m_controlUrl = streamUrl;
    for (std::string_view line : section.subspan(1))
        ParseAttribute(line, controlBase);
    for (const auto& encoding : kEncodings) {
        if (!m_media && encoding.staticType == m_payloadType)
            m_media = encoding.make();
    }
    if (!m_media)
        return kNotSupported;
    m_media->Bind(m_payloadType, sink);
    m_media->SetFrameMarks(m_marks);
    m_media->SetPlayArgs(ParsePlaybackStart(streamUrl) ? streamUrl : m_controlUrl);
    return kOk;
}

void CRTPSocket::ParseAttribute(std::string_view line, const std::string& controlBase)
{
    const std::string_view name = KX_TakeUntil(line, ':');
    const bool isForOurType = KX_LeadingNumber(line) == m_payloadType;
    const std::string_view afterType = KX_TrimLeft(KX_TextAfter(line, " ").value_or(""));
    if (KX_EqualNoCase(name, "a=control")) {
        m_controlUrl = ResolveControl(line, controlBase);
    } else if (name == "a=rtpmap" && isForOurType) {
        // Encoding names are case-insensitive. On a video section, this one means MPEG-4 video.
        if (m_isVideo && KX_StartsWithNoCase(afterType, "MPEG4-GENERIC/"))
            return;
        for (const auto& encoding : kEncodings) {
            if (KX_StartsWithNoCase(afterType, encoding.name))
                m_media = encoding.make();
        }
    } else if (name == "a=fmtp" && isForOurType && m_media) {
        m_media->SetFmtp(afterType);
    } else if (KX_EqualNoCase(name, "a=KXFrame")) {
        const auto number = [&](std::string_view key) { return KX_NumberAfter<uint16_t>(line, key).value_or(0); };
        m_marks = {.vi = number("VI="), .pb = number("PB="), .codec = number("codec=")};
    }
}

std::string CRTPSocket::BuildTransport(Transport transport, os::Family family)
{
    m_state = State::SetupSent;
    // What an answer without "Transport: " accepts.
    m_asked = {.kind = transport == Transport::Tunnel ? Transport::Interleaved : transport, .rtp = 0, .rtcp = 0};
    switch (transport) {
    case Transport::Multicast: return "Transport: RTP/AVP;multicast\r\n";
    case Transport::Udp:
        OpenPortPair(family);
        return KX_Format("Transport: RTP/AVP;unicast;client_port=%d-%d\r\n", m_clientPort, m_clientPort + 1);
    default:
        return m_isVideo ? "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n"
                         : "Transport: RTP/AVP/TCP;unicast;interleaved=2-3\r\n";
    }
}

void CRTPSocket::Play(std::optional<uint16_t> firstSequence)
{
    m_state = State::Playing;
    if (firstSequence)
        m_reorder.ExpectFirst(*firstSequence);
}

void CRTPSocket::ForgetSetup()
{
    m_state = State::New;
    m_rtp.Close();
    m_rtcp.Close();
}

// RTP takes an even port and RTCP the next. They are not shared, or another session could be given the same pair.
void CRTPSocket::OpenPortPair(os::Family family)
{
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        os::Socket first = OpenUdp(os::SocketAddress(family), false);
        const uint16_t port = first.LocalAddress().value_or(os::SocketAddress()).Port();
        os::Socket second = port != 0 ? OpenUdp(os::SocketAddress(family, port ^ 1), false) : os::Socket();
        if (second.IsOpen()) {
            m_clientPort = port & ~1;
            m_rtp = std::move(port == m_clientPort ? first : second);
            m_rtcp = std::move(port == m_clientPort ? second : first);
            return;
        }
    }
}

// The server may choose another transport than the one asked for. What cannot be received is refused.
int CRTPSocket::ParseTransport(std::string_view value, const os::SocketAddress& server)
{
    m_state = State::TransportKnown;
    m_transport = value.empty() ? m_asked : TransportAnswer::Parse(value);
    m_server = server;
    m_media->ExpectSsrc(m_transport.ssrc);
    switch (m_transport.kind) {
    case Transport::None: return kNotSupported;
    case Transport::Udp:
        if (!m_rtp.IsOpen() && m_transport.clientRtp != 0) {
            m_rtp = OpenUdp(os::SocketAddress(server.GetFamily(), m_transport.clientRtp), false);
            m_rtcp = OpenUdp(os::SocketAddress(server.GetFamily(), m_transport.clientRtcp), false);
        }
        ConnectUdp(m_rtp, server.WithPort(m_transport.rtp));
        ConnectUdp(m_rtcp, server.WithPort(m_transport.rtp != 0 ? m_transport.rtcp : 0));
        return m_rtp.IsOpen() && m_rtcp.IsOpen() ? kOk : kNotSupported;
    case Transport::Multicast:
        m_rtp = MulticastOpen(m_transport.group, m_transport.rtp);
        m_rtcp = MulticastOpen(m_transport.group, m_transport.rtcp);
        return kOk;
    default:
        // The channels that this track would have asked for.
        if (!m_transport.namesChannels) {
            m_transport.rtp = m_isVideo ? 0 : 2;
            m_transport.rtcp = uint16_t(m_transport.rtp + 1);
        }
        m_rtp.Close();
        m_rtcp.Close();
        return kOk;
    }
}

// Nothing when no datagram waits, and no bytes for a stranger's.
std::optional<ByteSpan> CRTPSocket::Receive(const os::Socket& socket)
{
    m_datagram.resize(kLargestDatagram);
    os::SocketAddress sender;
    const int size = socket.ReceiveFrom(m_datagram.data(), m_datagram.size(), sender);
    if (size < 0)
        return std::nullopt;
    return ByteSpan(m_datagram).first(sender.IsSameHost(m_server) ? size_t(size) : 0);
}

bool CRTPSocket::Poll(SocketWatcher& watcher)
{
    // Other sessions share the thread.
    constexpr int kMostDatagrams = 64;
    if (m_state != State::Playing || !m_rtp.IsOpen() || !m_rtcp.IsOpen())
        return false;
    const bool hasMedia = watcher.MayBeReadable(m_rtp.Handle());
    const bool hasReport = watcher.MayBeReadable(m_rtcp.Handle());

    // The media goes first, so that a BYE does not overtake the last of it.
    const uint64_t now = KX_GetTickMs();
    for (int count = 0; hasMedia || hasReport; ++count) {
        if (count == kMostDatagrams)
            return true;
        const auto packet = Receive(m_rtp);
        if (!packet)
            break;
        if (!packet->empty())
            m_reorder.Put(*packet, now);
    }
    m_reorder.Release(now);
    if (hasReport && HasRtcpBye(Receive(m_rtcp).value_or(ByteSpan())) && !m_byeAtMs)
        m_byeAtMs = now;
    // The last datagrams sent before the BYE may come after it, as late as any other datagram.
    if (m_byeAtMs && !m_hasSaidBye && now - *m_byeAtMs >= m_reorder.HoldMs()) {
        m_hasSaidBye = true;
        m_reorder.ReleaseAll();
    }
    return false;
}

bool CRTPSocket::OnInterleaved(int channel, ByteSpan packet)
{
    if (m_state < State::TransportKnown || (channel & ~1) != m_transport.rtp)
        return false;
    if (channel != m_transport.rtp)
        m_hasSaidBye |= HasRtcpBye(packet);
    else if (const int result = OnRtpPacket(packet); result < 0)
        KX_Log("Parse RTP/RTCP Data Error(ret = %d).\n", result);
    return true;
}

int CRTPSocket::OnRtpPacket(ByteSpan packet)
{
    CRTPParser parser;
    const int result = parser.Parse(packet);
    if (result == kOk)
        m_media->OnRecvRTP(parser);
    return result;
}
