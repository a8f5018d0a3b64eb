#include "KXRtsp/RtspSocket.h"

#include <random>

namespace {

constexpr int kReceiveBufferSize = 262144;

} // namespace

int CRTSPSocket::Begin(const CKXUrl& url, Transport transport)
{
    m_url = url;
    GetRecvBuffer()->Reserve(kReceiveBufferSize);
    if (const int result = Open(url.Host(), url.Port()); result != kOk)
        return result;
    if (transport == Transport::Interleaved)
        Socket().SetReceiveBufferSize(kReceiveBufferSize);
    if (transport != Transport::Tunnel)
        return kOk;

    std::random_device random;
    m_cookie = KX_Format("%08X%08X", random(), random());
    m_isOpeningTunnel = true;
    SendTunnelGet();
    m_post = std::make_unique<CKXSocketTCP>();
    const std::string head = TunnelHead("POST %s HTTP/1.1\r\n") + "Content-Type: application/x-rtsp-tunnelled\r\n"
                                                                  "Pragma: no-cache\r\n"
                                                                  "Cache-Control: no-cache\r\n"
                                                                  "Content-Length: 32767\r\n"
                                                                  "Expires: Sun, 9 Jan 1972 00:00:00 GMT\r\n\r\n";
    m_post->GetSendBuffer()->AppendText(head.c_str());
    return m_post->Open(url.Host(), url.Port());
}

std::string CRTSPSocket::TunnelHead(const char* requestLine) const
{
    return KX_Format(requestLine, m_url.Path().c_str()) + "CSeq: 1\r\n" +
           KX_Format("Host: %s\r\n", m_url.HostAndPort().c_str()) + "x-sessioncookie: " + m_cookie + "\r\n";
}

void CRTSPSocket::SendTunnelGet()
{
    const std::string head = TunnelHead("GET %s HTTP/1.1\r\n") + "Accept: application/x-rtsp-tunnelled\r\n"
                                                                 "Pragma: no-cache\r\n"
                                                                 "Cache-Control: no-cache\r\n\r\n";
    GetSendBuffer()->AppendText(head.c_str());
}

int CRTSPSocket::OnTunnelReply()
{
    const int consumed = m_tunnelReply.ParseResponse(GetRecvBuffer()->View());
    if (consumed <= 0)
        return consumed;
    Consume(consumed);
    // The body of an accepted GET is the session itself, whatever length it claims.
    if (m_tunnelReply.code == CRTSPCommand::kStatusOk) {
        m_isOpeningTunnel = false;
    } else if (m_tunnelReply.IsComplete()) {
        m_tunnelReply.Reset();
        SendTunnelGet();
    }
    return kOk;
}

void CRTSPSocket::Queue(const std::string& request)
{
    if (m_post)
        m_post->GetSendBuffer()->AppendBase64(request.data(), int(request.size()));
    else
        GetSendBuffer()->AppendData(request.data(), int(request.size()));
}

int CRTSPSocket::Exchange(SocketWatcher& watcher)
{
    if (FlushPending(nullptr) < 0 || (m_post && !m_isOpeningTunnel && m_post->FlushPending(nullptr) < 0))
        return kFailed;
    // While its first request waits it is still connecting, and cannot be read.
    const bool isConnecting = !m_hasSent && HasPendingSend();
    m_hasSent |= !isConnecting;
    if (isConnecting || !watcher.MayBeReadable(Handle()))
        return 0;

    os::SocketSet readable;
    readable.Add(Handle());
    if (const int result = RecvToBuffer(&readable); result <= 0)
        return result;
    return m_isOpeningTunnel ? OnTunnelReply() : GetRecvBuffer()->Length() > kReceiveBufferSize / 4;
}
