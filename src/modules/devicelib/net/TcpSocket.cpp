#include "devicelib/net/TcpSocket.h"

#include "kxbase/KXSettings.h"

#include <mutex>

namespace GX_LIB {

namespace {

constexpr int kKeepAliveSeconds = 10;
constexpr size_t kReplyLimit = 5120;

std::atomic<int> g_connectTimeoutMs = 1500;
os::Mutex g_cipherLock;
std::shared_ptr<const ILinkCipher> g_cipher;

std::shared_ptr<const ILinkCipher> CurrentCipher()
{
    std::lock_guard lock(g_cipherLock);
    return g_cipher;
}

} // namespace

void CTcpSocket::SetConnectTimeout(int milliseconds)
{
    g_connectTimeoutMs = std::max(milliseconds, 0);
}

void CTcpSocket::SetCipher(std::shared_ptr<const ILinkCipher> cipher)
{
    std::lock_guard lock(g_cipherLock);
    g_cipher = std::move(cipher);
}

CTcpSocket::CTcpSocket() : m_security(std::make_shared<LinkSecurity>())
{
    SetKeys({});
}

bool CTcpSocket::ConnectV4(const std::string& host, uint16_t port)
{
    return m_client.ConnectV4(host, port, g_connectTimeoutMs);
}

bool CTcpSocket::ConnectV6(const std::string& host, uint16_t port)
{
    return m_client.ConnectV6(host, port, g_connectTimeoutMs);
}

void CTcpSocket::Accept(os::Socket socket, const os::SocketAddress& peer, const ServerLinkCallback& onState)
{
    m_peer = peer;
    m_onServerLinkState = onState;
    ReportState(ServerLinkState::Accepted);
    if (!m_client.Attach(std::move(socket), 0))
        ReportState(ServerLinkState::Lost);
}

void CTcpSocket::SetCallbacks(LinkCallbacks callbacks)
{
    std::lock_guard lock(m_callbackLock);
    m_callbacks = std::move(callbacks);
    m_onServerLinkState = nullptr;
}

SendResult CTcpSocket::Send(Bytes packet)
{
    return m_client.PostSend(kOrdinaryTag, CAutoBuffer::Create(Wrap(std::move(packet))));
}

bool CTcpSocket::SendNow(Bytes packet)
{
    return m_client.Send(Wrap(std::move(packet))) >= 0;
}

void CTcpSocket::SetKeepAlivePacket(Bytes packet)
{
    m_client.SetKeepAlive(Wrap(std::move(packet)), kKeepAliveSeconds);
}

Bytes CTcpSocket::Wrap(Bytes packet) const
{
    const auto security = Security();
    if (security->mode == 0)
        return packet;
    return BuildSecureFrame(*security, packet, os::UnixTimeMs() / 1000);
}

bool CTcpSocket::SetSecure(int mode, bool hasCheckBlock)
{
    std::lock_guard lock(m_securityLock);
    const auto cipher = m_security->cipher ? m_security->cipher : CurrentCipher();
    if (mode != 0 && !cipher)
        return false;
    m_security = std::make_shared<LinkSecurity>(LinkSecurity{mode, hasCheckBlock, m_security->keys, cipher});
    return true;
}

void CTcpSocket::SetKeys(LinkKeys keys)
{
    for (std::string* key : {&keys.first, &keys.second})
        if (key->empty())
            *key = KX_GetDefaultKey();
    std::lock_guard lock(m_securityLock);
    auto security = std::make_shared<LinkSecurity>(*m_security);
    security->keys = std::move(keys);
    m_security = std::move(security);
}

std::shared_ptr<const LinkSecurity> CTcpSocket::Security() const
{
    std::lock_guard lock(m_securityLock);
    return m_security;
}

void CTcpSocket::ExpectReply(Reply kind)
{
    std::lock_guard lock(m_replyLock);
    m_expected = kind;
    m_reply.reset();
}

std::optional<Bytes> CTcpSocket::AwaitReply(int waitMs)
{
    std::lock_guard lock(m_replyLock);
    m_replyChanged.Wait(m_replyLock, waitMs, [this] { return m_reply || !m_client.IsConnected(); });
    return m_reply;
}

bool CTcpSocket::OnData(int, ByteSpan data)
{
    m_reassembler.Feed(data, *Security(), [this](const DvrPacket& packet) { Deliver(packet); });
    return true;
}

void CTcpSocket::Deliver(const DvrPacket& packet)
{
    std::lock_guard lock(m_callbackLock);
    if (m_callbacks.beforePacket)
        m_callbacks.beforePacket(packet);
    CatchReply(packet);
    CatchAnnouncement(packet);
    if (m_callbacks.afterPacket)
        m_callbacks.afterPacket(packet);
}

void CTcpSocket::CatchReply(const DvrPacket& packet)
{
    const Command command = packet.GetCommand();
    const bool isLogin = command == Command::LoginReply;
    if (packet.Size() < kHeaderSize || packet.Size() >= kReplyLimit ||
        (!isLogin && command != Command::Version && command != Command::OldVersion))
        return;
    if (isLogin && packet.Selector() == 0)
        m_loginId = packet.U32(16);

    std::lock_guard lock(m_replyLock);
    if (isLogin || m_expected == Reply::Any) {
        m_reply.emplace(packet.All().begin(), packet.All().end());
        m_replyChanged.NotifyAll();
    }
}

void CTcpSocket::CatchAnnouncement(const DvrPacket& packet)
{
    constexpr uint8_t kRegistration = 7;
    constexpr size_t kSizeLimit = 1024;
    constexpr size_t kShortestBody = 196;
    constexpr size_t kAnnouncementOffset = 40;
    if (packet.GetCommand() == Command::Calibration && packet.Selector() == kRegistration &&
        packet.Size() < kSizeLimit && packet.Body().size() >= kShortestBody)
        ReportState(ServerLinkState::Announced, packet.Slice(kAnnouncementOffset));
}

void CTcpSocket::ReportState(ServerLinkState state, ByteSpan announcement)
{
    std::lock_guard lock(m_callbackLock);
    if (m_onServerLinkState)
        m_onServerLinkState(*this, m_peer, state, announcement);
}

// A caught answer stays: a device may refuse a login and hang up at once.
void CTcpSocket::OnDisconnect(int)
{
    std::lock_guard lock(m_callbackLock);
    if (m_callbacks.onDisconnect)
        m_callbacks.onDisconnect();
    ReportState(ServerLinkState::Lost);

    std::lock_guard replyLock(m_replyLock);
    m_replyChanged.NotifyAll();
}

void CTcpSocket::OnReconnect(int)
{
    m_reassembler.Reset();
    ExpectReply(Reply::Any);
    std::lock_guard lock(m_callbackLock);
    if (m_callbacks.onReconnect)
        m_callbacks.onReconnect();
}

} // namespace GX_LIB
