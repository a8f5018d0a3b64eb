#include "devicelib/net/TcpServer.h"

#include <cstdio>
#include <mutex>

namespace GX_LIB {

namespace {

constexpr int kSendBufferSize = 262144;
constexpr int kBacklog = 5;
constexpr int kAcceptWaitMs = 10;
constexpr int kRebuildDelayMs = 1000;

} // namespace

TPTCPServer::TPTCPServer(ITPListener& listener) : ITPObject(listener, kSendBufferSize) {}

bool TPTCPServer::Start(const std::string& address, uint16_t port)
{
    const auto local = os::SocketAddress::Parse(address.empty() ? "0.0.0.0" : address, port);
    if (m_listening.IsOpen() || !local)
        return false;
    m_local = *local;
    if (!Listen())
        return false;
    m_local = m_listening.LocalAddress().value_or(m_local);
    if (m_thread.Create([this] { AcceptLoop(); }))
        return true;
    m_listening.Close();
    return false;
}

void TPTCPServer::Stop()
{
    m_thread.Terminate();
    m_listening.Close();
    for (const auto& connection : Connections())
        Close(connection.first);
}

bool TPTCPServer::Listen()
{
    m_listening = os::Socket::Tcp(m_local.GetFamily());
    if (!m_listening.Bind(m_local) || !m_listening.Listen(kBacklog))
        m_listening.Close();
    return m_listening.IsOpen();
}

void TPTCPServer::AcceptLoop()
{
    while (!m_thread.IsStopping()) {
        const os::Readiness ready = m_listening.Wait(true, false, kAcceptWaitMs);
        if (ready.failed && !Listen())
            m_thread.Rest(kRebuildDelayMs);
        if (ready.failed || !ready.readable)
            continue;

        os::Socket socket = m_listening.Accept();
        if (const auto peer = socket.PeerAddress()) {
            socket.SetNoDelay();
            ApplyBufferSizes(socket);
            OnAccept(std::move(socket), CNetManager::NextConnection(), *peer);
        }
    }
}

void TPTCPServer::OnAccept(os::Socket socket, int connection, const os::SocketAddress& peer)
{
    if (!m_listener.OnAccept(connection, peer))
        return;
    // Listed first, so that its first data can already be answered.
    const auto client = std::make_shared<TPTCPClient>(m_listener);
    std::lock_guard attaching(m_attachLock);
    std::unique_lock lock(m_connectionsLock);
    m_connections[connection] = client;
    lock.unlock();

    if (!client->Attach(std::move(socket), connection)) {
        Close(connection);
        m_listener.OnClose(connection);
    }
}

TPTCPServer::SendResult TPTCPServer::Send(int connection, int tag, CAutoBufferPtr buffer)
{
    const CConnClientData client = Find(connection);
    switch (client ? client->PostSend(tag, std::move(buffer)) : kSendFailed) {
    case kSendQueued: return kQueued;
    case kSendQueueFull: std::printf("TPTCPServer::Send---dataful---\n"); return kQueueFull;
    case kSendNotConnected: std::printf("TPTCPServer::Send The subconnect dissconnected\n"); return kConnectionLost;
    default: return kNoConnection;
    }
}

void TPTCPServer::Close(int connection)
{
    std::unique_lock lock(m_connectionsLock);
    const auto entry = m_connections.extract(connection);
    lock.unlock();
    if (!entry)
        return;
    std::lock_guard attached(m_attachLock);
    entry.mapped()->Close();
}

bool TPTCPServer::OnTick()
{
    std::unique_lock attached(m_attachLock);
    for (const auto& [connection, client] : Connections()) {
        if (!client->IsConnected() || client->SilenceMs() > kReceiveTimeoutMs) {
            attached.unlock();
            Close(connection);
            m_listener.OnClose(connection);
            return true;
        }
    }
    return false;
}

TPTCPServer::CConnClientData TPTCPServer::Find(int connection) const
{
    std::lock_guard lock(m_connectionsLock);
    const auto found = m_connections.find(connection);
    return found == m_connections.end() ? nullptr : found->second;
}

std::map<int, TPTCPServer::CConnClientData> TPTCPServer::Connections() const
{
    std::lock_guard lock(m_connectionsLock);
    return m_connections;
}

} // namespace GX_LIB
