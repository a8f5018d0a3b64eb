#pragma once

#include "devicelib/net/NetManager.h"
#include "devicelib/net/TPObject.h"

namespace GX_LIB {

// An IPv4 datagram socket that talks to one peer and hears only that peer's host.
// Any thread may send while it is open; opening and closing are for one owner.
class TPUDPClient : public ITPObject, private IOListener {
public:
    explicit TPUDPClient(ITPListener& listener) : ITPObject(listener, 65536) {}
    ~TPUDPClient() override { Close(); }

    // On this computer's first address.
    bool Open(const std::string& peer, uint16_t port);
    bool Connect(const std::string& localAddress, uint16_t localPort, const std::string& peer, uint16_t port);
    void Close();

    SendResult Send(int tag, CAutoBufferPtr buffer);
    std::optional<os::SocketAddress> GetLocalAddress() const;

protected:
    // A local port of 0 leaves the choice to the transport.
    virtual bool Bind(const os::Socket& socket, const os::SocketAddress& local, const os::SocketAddress& peer);

private:
    Interest GetInterest() override { return {true, !m_queue.IsEmpty()}; }
    void OnRead(std::span<uint8_t> buffer) override;
    bool CreateSocket(const std::optional<os::SocketAddress>& local, const std::string& peer, uint16_t port);

    std::shared_ptr<os::Socket> m_socket;
    os::SocketAddress m_peer;
    CSendQueue m_queue;
};

// Its peer is a group, which it joins, and it hears whoever sends there.
class TPMulticastClient final : public TPUDPClient {
public:
    using TPUDPClient::TPUDPClient;

private:
    bool Bind(const os::Socket& socket, const os::SocketAddress& local, const os::SocketAddress& group) override;
};

} // namespace GX_LIB
