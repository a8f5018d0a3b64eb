#pragma once

#include "devicelib/net/TcpClient.h"
#include "devicelib/protocol/Reassembly.h"

namespace GX_LIB {

class CTcpSocket;

// They run under the link's callback lock; on the network worker they must neither block nor open or close links.
struct LinkCallbacks {
    std::function<void()> onDisconnect;
    std::function<void()> onReconnect;
    PacketHandler afterPacket;
    PacketHandler beforePacket;
};

// What becomes of a link that a device opened to us.
enum class ServerLinkState { Lost = -1, Accepted = 0, Announced = 1 };
// The announcement is empty but for ServerLinkState::Announced.
using ServerLinkCallback =
    std::function<void(CTcpSocket& link, const os::SocketAddress& peer, ServerLinkState state, ByteSpan announcement)>;

// One TCP connection that speaks the device protocol. It is used as its transport is: see TPTCPClient.
class CTcpSocket final : private ITPListener {
public:
    enum class Reply { Any, Login };

    // For the whole library.
    static void SetConnectTimeout(int milliseconds);
    static void SetCipher(std::shared_ptr<const ILinkCipher> cipher);

    CTcpSocket();
    ~CTcpSocket() { Close(); }

    // Reconnection, time-outs and ticks are the transport's.
    TPTCPClient& Transport() { return m_client; }
    bool ConnectV4(const std::string& host, uint16_t port);
    bool ConnectV6(const std::string& host, uint16_t port);
    // The callback hears of this link until SetCallbacks gives it to a device.
    void Accept(os::Socket socket, const os::SocketAddress& peer, const ServerLinkCallback& onState);
    void Close() { m_client.Close(); }

    // When it returns, none of the old callbacks is running.
    void SetCallbacks(LinkCallbacks callbacks);

    SendResult Send(Bytes packet);
    // False unless all of it was written.
    bool SendNow(Bytes packet);
    void SetKeepAlivePacket(Bytes packet);

    // False, with nothing changed, for a secure mode without a cipher.
    bool SetSecure(int mode, bool hasCheckBlock);
    // An empty key is the default key.
    void SetKeys(LinkKeys keys);
    std::shared_ptr<const LinkSecurity> Security() const;

    // Forgets what was caught so far. Call it before sending what is to be answered.
    void ExpectReply(Reply kind);
    // The latest such version or login answer; none after the wait, or at once when the link was lost without one.
    std::optional<Bytes> AwaitReply(int waitMs);
    // Of the latest accepted login.
    uint32_t LoginId() const { return m_loginId; }

private:
    bool OnData(int key, ByteSpan data) override;
    void OnDisconnect(int key) override;
    void OnReconnect(int key) override;

    void Deliver(const DvrPacket& packet);
    void CatchReply(const DvrPacket& packet);
    void CatchAnnouncement(const DvrPacket& packet);
    void ReportState(ServerLinkState state, ByteSpan announcement = {});
    Bytes Wrap(Bytes packet) const;

    StreamReassembler m_reassembler; // the worker's, while it knows the socket

    os::Mutex m_callbackLock;
    LinkCallbacks m_callbacks;
    ServerLinkCallback m_onServerLinkState;
    os::SocketAddress m_peer;

    mutable os::Mutex m_securityLock;
    std::shared_ptr<const LinkSecurity> m_security;

    os::Mutex m_replyLock;
    os::Condition m_replyChanged;
    Reply m_expected = Reply::Any;
    std::optional<Bytes> m_reply;
    std::atomic<uint32_t> m_loginId = 0;

    TPTCPClient m_client{*this};
};

} // namespace GX_LIB
