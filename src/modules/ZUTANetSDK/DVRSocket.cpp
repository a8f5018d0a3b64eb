#include "ZUTANetSDK/DVRSocket.h"

#include "kxbase/KXLog.h"

namespace {

constexpr uint32_t kKeepAliveMs = 10000;
constexpr int kPassMs = 5;

} // namespace

void IDVRSocket::SendMessage(ByteSpan message)
{
    const CKXGuard guard(m_sendLock);
    m_queue.AppendData(message.data(), int(message.size()));
}

int IDVRSocket::Connect(const CKXUrl& device, int receiveBufferSize)
{
    Close();
    m_socket.GetRecvBuffer()->Reserve(receiveBufferSize);
    m_keepAlive.Set(kKeepAliveMs);
    return m_socket.Open(device.Host(), device.Port());
}

void IDVRSocket::Close()
{
    m_socket.Close();
    const CKXGuard guard(m_sendLock);
    m_queue.Reset();
}

int IDVRSocket::Poll(int* wait)
{
    SendKeepAlive();
    CKXSocketSET set;
    set.Add(m_socket.Handle(), HasPendingSend());
    const int ready = set.Select();
    *wait = std::min(*wait, ready > 0 ? 0 : kPassMs);
    if (ready <= 0)
        return ready < 0 ? kNetworkError : kOk;
    // This is all that Winsock says of a refused connect.
    if (set.failed.Size() > 0 && set.readable.Size() == 0)
        return kReceiveFailed;
    const int result = OnRecv(set.readable);
    return result < 0 ? result : FlushSend(set.writable);
}

void IDVRSocket::SendKeepAlive()
{
    if (m_keepAlive.IsExpired(true))
        SendMessage(MakeDvrKeepAlive());
}

bool IDVRSocket::HasPendingSend()
{
    const CKXGuard guard(m_sendLock);
    m_socket.QueueSend(&m_queue);
    m_queue.Reset();
    return m_socket.HasPendingSend();
}

int IDVRSocket::FlushSend(const os::SocketSet& writable)
{
    return m_socket.FlushPending(&writable) < 0 ? kSendFailed : kOk;
}

int IDVRSocket::OnRecv(const os::SocketSet& readable)
{
    const int held = m_socket.RecvToBuffer(&readable);
    if (held == kFull) {
        KX_Log("IDVRSocket::OnRecv---->Buffer overflow.\n");
        return kFull;
    }
    if (held <= 0)
        return held < 0 ? kReceiveFailed : kOk;
    CKXString& received = *m_socket.GetRecvBuffer();
    const int consumed = SplitMessages(AsBytes(received.View()));
    if (consumed > 0)
        received.EraseFront(consumed);
    return std::min(consumed, 0);
}

int IDVRSocket::SplitMessages(ByteSpan bytes)
{
    ByteReader in(bytes);
    while (const auto message = DVRMessage::Take(in)) {
        if (const int result = OnMessage(*message); result < 0)
            return result;
    }
    return int(in.Position());
}
