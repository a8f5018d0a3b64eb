#include "devicelib/net/UdpClient.h"

namespace GX_LIB {

namespace {

constexpr int kPortsToTry = 10000;
constexpr int kDatagramsPerPass = 64;

bool IsGroup(const os::SocketAddress& address)
{
    return address.HostBytes()[0] >> 4 == 0xE;
}

} // namespace

bool TPUDPClient::Open(const std::string& peer, uint16_t port)
{
    return CreateSocket(os::SocketAddress::OfThisHost().value_or(os::SocketAddress()), peer, port);
}

bool TPUDPClient::Connect(const std::string& localAddress, uint16_t localPort, const std::string& peer, uint16_t port)
{
    return CreateSocket(os::SocketAddress::Parse(localAddress, localPort), peer, port);
}

bool TPUDPClient::CreateSocket(const std::optional<os::SocketAddress>& local, const std::string& peer, uint16_t port)
{
    const auto peerAddress = os::SocketAddress::Parse(peer, port);
    if (m_socket || !local || !peerAddress)
        return false;
    auto socket = std::make_shared<os::Socket>(os::Socket::Udp());
    if (!socket->IsOpen() || !Bind(*socket, *local, *peerAddress))
        return false;
    ApplyBufferSizes(*socket);

    m_peer = *peerAddress;
    m_socket = std::move(socket);
    if (!CNetManager::AddHandle({m_socket, this}))
        m_socket.reset();
    return m_socket != nullptr;
}

bool TPUDPClient::Bind(const os::Socket& socket, const os::SocketAddress& local, const os::SocketAddress&)
{
    if (local.Port() != 0)
        return socket.Bind(local);
    for (int tries = 0; tries < kPortsToTry; ++tries)
        if (socket.Bind(local.WithPort(CNetManager::NextPort())))
            return true;
    return false;
}

// Not every system delivers a group's datagrams to a socket that is bound to one address.
bool TPMulticastClient::Bind(const os::Socket& socket, const os::SocketAddress& local, const os::SocketAddress& group)
{
    socket.SetReuseAddress();
    const os::SocketAddress any(os::Family::V4, local.Port() != 0 ? local.Port() : group.Port());
    return socket.Bind(any) && socket.JoinGroup(group, local);
}

void TPUDPClient::Close()
{
    if (!m_socket)
        return;
    CNetManager::RemoveHandle(*this);
    m_socket.reset();
    m_queue.Clear();
}

SendResult TPUDPClient::Send(int tag, CAutoBufferPtr buffer)
{
    return m_queue.Push({tag, std::move(buffer)}) == kSendQueued ? kSendQueued : kSendFailed;
}

std::optional<os::SocketAddress> TPUDPClient::GetLocalAddress() const
{
    return m_socket ? m_socket->LocalAddress() : std::nullopt;
}

void TPUDPClient::OnRead(std::span<uint8_t> buffer)
{
    for (int i = 0; i < kDatagramsPerPass; ++i) {
        os::SocketAddress sender;
        const int count = m_socket->ReceiveFrom(buffer.data(), buffer.size(), sender);
        if (count < 0)
            break;
        if (count > 0 && (IsGroup(m_peer) || sender.IsSameHost(m_peer)))
            m_listener.OnData(0, buffer.first(count));
    }

    if (m_queue.IsEmpty() || !m_socket->Wait(false, true, 0).writable)
        return;
    if (const auto item = m_queue.Pop()) {
        m_socket->SendTo(item->buffer->Data().data(), item->buffer->Data().size(), m_peer);
        if (item->tag != kSilentTag)
            m_listener.OnSendDone(0, item->tag);
    }
}

} // namespace GX_LIB
