#pragma once

#include "devicelib/net/OSWrappers.h"
#include "devicelib/net/TcpClient.h"

#include <map>

namespace GX_LIB {

// A listening socket with a thread that accepts; the network worker serves the connections.
class TPTCPServer : public ITPObject {
public:
    enum SendResult : int { kQueued = 0, kNoConnection = -1, kQueueFull = -2, kConnectionLost = -3 };

    explicit TPTCPServer(ITPListener& listener);
    // A class that overrides OnAccept stops in its own destructor.
    ~TPTCPServer() override { Stop(); }

    // An empty address is any; port 0 leaves the choice to the system.
    bool Start(const std::string& address, uint16_t port);
    void Stop();
    os::SocketAddress GetLocalAddress() const { return m_local; }

    SendResult Send(int connection, int tag, CAutoBufferPtr buffer);
    void Close(int connection);
    // Closes at most one lost or silent connection, and says whether it did.
    bool OnTick();

protected:
    // On the accept thread.
    virtual void OnAccept(os::Socket socket, int connection, const os::SocketAddress& peer);

private:
    using CConnClientData = std::shared_ptr<TPTCPClient>;

    bool Listen();
    void AcceptLoop();
    CConnClientData Find(int connection) const;
    std::map<int, CConnClientData> Connections() const;

    os::SocketAddress m_local;
    os::Socket m_listening;
    os::Mutex m_attachLock; // keeps ticks and closes off a connection that is not set up yet
    mutable os::Mutex m_connectionsLock;
    std::map<int, CConnClientData> m_connections;
    COSThread m_thread;
};

} // namespace GX_LIB
