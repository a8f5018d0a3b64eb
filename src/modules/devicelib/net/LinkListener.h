#pragma once

#include "devicelib/net/TcpServer.h"
#include "devicelib/net/TcpSocket.h"

namespace GX_LIB {

// Listens for devices that connect to us, and makes a link of each connection. From ServerLinkState::Accepted on the
// link belongs to the callback's owner, who may use or delete it once it is announced or lost, or after Stop.
class CLinkListener final : private ITPListener, public TPTCPServer {
public:
    explicit CLinkListener(ServerLinkCallback onState)
        : TPTCPServer(static_cast<ITPListener&>(*this)), m_onState(std::move(onState))
    {
    }
    ~CLinkListener() override { Stop(); }

private:
    using ITPListener::OnAccept;

    bool OnData(int, ByteSpan) override { return false; }

    void OnAccept(os::Socket socket, int, const os::SocketAddress& peer) override
    {
        if (m_onState)
            (new CTcpSocket)->Accept(std::move(socket), peer, m_onState);
    }

    const ServerLinkCallback m_onState;
};

} // namespace GX_LIB
