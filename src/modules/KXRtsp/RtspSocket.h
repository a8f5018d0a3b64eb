#pragma once

#include "KXRtsp/RtspMessages.h"
#include "KXRtsp/SocketWatcher.h"
#include "kxbase/KXSocket.h"
#include "kxbase/KXUrl.h"

// The connection to the server. In an HTTP tunnel it is the GET connection, which only receives, and requests leave
// in Base64 through a second one.
class CRTSPSocket : public CKXSocketTCP {
public:
    int Begin(const CKXUrl& url, Transport transport);
    // Requests wait until a tunnel is open.
    void Queue(const std::string& request);
    // Sends and receives what it can without waiting. Negative when the connection has ended, and positive when more
    // may be waiting to be received.
    int Exchange(SocketWatcher& watcher);

    // What has come and was not consumed yet; nothing of a tunnel's own dialogue.
    std::string_view Received() { return m_isOpeningTunnel ? std::string_view() : GetRecvBuffer()->View(); }
    void Consume(int count) { GetRecvBuffer()->EraseFront(count); }

private:
    void SendTunnelGet();
    int OnTunnelReply();
    std::string TunnelHead(const char* requestLine) const;

    CKXUrl m_url;
    std::unique_ptr<CKXSocketTCP> m_post;
    std::string m_cookie;
    CRTSPCommand m_tunnelReply;
    bool m_isOpeningTunnel = false;
    bool m_hasSent = false;
};
