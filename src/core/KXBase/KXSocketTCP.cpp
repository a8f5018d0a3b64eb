#include "kxbase/KXSocket.h"

#include "kxbase/KXMutex.h"
#include "kxbase/KXTime.h"

namespace {

constexpr int kSecureConnectMs = 1000;
constexpr int kConnectWaits = 2;
constexpr int kConnectPauseMs = 100;
constexpr int kSendWaitMs = 1000;

void MoveBytes(CKXString& from, CKXString& to)
{
    to.Reserve(CKXSocketTCP::kBufferSize);
    to.AppendString(from);
    from.Reset(false);
}

} // namespace

CKXSocketTCP::CKXSocketTCP()
{
    m_pending.Reserve(kBufferSize);
    m_received.Reserve(kBufferSize);
}

CKXSocketTCP::~CKXSocketTCP()
{
    CKXSocketTCP::Close();
}

int CKXSocketTCP::Open(const std::string& host, uint16_t port)
{
    if (!m_ssl)
        return ConnectAsync(host, port, false);
    if (Connect(host, port, true, kSecureConnectMs) != kOk)
        return kFailed;
    m_ssl->SetSocket(Handle());
    return m_ssl->IsReady() ? SetBlocking(false) : kFailed;
}

int CKXSocketTCP::Close()
{
    m_ssl.reset();
    m_pending.Reset(false);
    if (m_socket.IsOpen())
        m_socket.Shutdown();
    return CKXSocket::Close();
}

bool CKXSocketTCP::Prepare(const std::string& host, uint16_t port)
{
    if (IsOpen() || port == 0 || m_remote.Set(os::SocketAddress::Resolve(host, port)) != kOk)
        return false;
    const os::SocketAddress any(m_remote.Get()->GetFamily());
    m_local.Set(any);
    m_socket = os::Socket::Tcp(any.GetFamily());
    if (!m_socket.Bind(any))
        m_socket.Close();
    return IsOpen();
}

int CKXSocketTCP::ConnectAsync(const std::string& host, uint16_t port, bool blocking)
{
    if (!Prepare(host, port))
        return kFailed;
    SetBlocking(blocking);
    if (m_socket.Connect(*m_remote.Get()) != os::Socket::Connecting::Failed)
        return kOk;
    Close();
    return kFailed;
}

int CKXSocketTCP::Connect(const std::string& host, uint16_t port, bool blocking, int milliseconds)
{
    if (ConnectAsync(host, port, false) != kOk)
        return kFailed;
    if (AwaitConnection(milliseconds))
        return SetBlocking(blocking);
    Close();
    return kFailed;
}

// Winsock reports a refused connect only in the exception set.
bool CKXSocketTCP::AwaitConnection(int milliseconds)
{
    for (int wait = 0; wait < kConnectWaits; ++wait) {
        const os::Readiness ready = m_socket.Wait(false, true, milliseconds);
        if (ready.failed || ready.writable)
            return !ready.failed && m_socket.PendingError() == 0;
        KX_Sleep(kConnectPauseMs);
    }
    return false;
}

int CKXSocketTCP::Accept(os::SocketHandle listener)
{
    if (listener == os::kNoSocket)
        return kNullObject;
    if (IsOpen())
        return kWrongState;
    m_socket = os::Socket::Accept(listener);
    if (!IsOpen())
        return kFailed;
    m_local.FromSocketName(Handle());
    m_remote.FromPeerName(Handle());
    return kOk;
}

// The bytes accepted, 0 when that would block, or kFailed.
int CKXSocketTCP::SendOnce(const void* data, int length)
{
    const int sent = m_ssl ? m_ssl->Send(data, length) : m_socket.Send(data, length);
    return sent >= 0 ? sent : sent == (m_ssl ? CKXSsl::kSendWouldBlock : os::kWouldBlock) ? 0 : kFailed;
}

int CKXSocketTCP::ReceiveOnce(void* buffer, int size)
{
    if (m_ssl)
        return m_ssl->Recv(buffer, size);
    const int received = m_socket.Receive(buffer, size);
    return received > 0 ? received : received == os::kWouldBlock ? 0 : kFailed;
}

int CKXSocketTCP::Send(const void* data, int length, int milliseconds)
{
    if (!IsOpen())
        return kFailed;
    const uint64_t deadline = KX_GetTickMs() + std::max(milliseconds, 0);
    int sent = 0;
    while (data && sent < length) {
        if (KX_GetTickMs() > deadline)
            return kTimeout;
        const os::Readiness ready = m_socket.Wait(false, true, std::clamp(milliseconds, 1, kSendWaitMs));
        const int count = ready.failed     ? kFailed
                          : ready.writable ? SendOnce(static_cast<const char*>(data) + sent, length - sent)
                                           : 0;
        if (count < 0)
            return kSendFailed;
        sent += count;
    }
    return sent;
}

int CKXSocketTCP::QueueSend(const CKXString* bytes)
{
    return bytes && (bytes == &m_pending || m_pending.AppendString(*bytes) >= 0) ? kOk : kFailed;
}

bool CKXSocketTCP::HasPendingSend() const
{
    return m_pending.Length() > 0;
}

int CKXSocketTCP::FlushPending(const os::SocketSet* writable)
{
    if (!IsOpen())
        return kFailed;
    if (!HasPendingSend())
        return 0;
    if (!writable) {
        const os::Readiness ready = m_socket.Wait(false, true, 0);
        if (ready.failed || !ready.writable)
            return ready.failed ? kFailed : 0;
    }
    const int sent = SendReady(writable, m_pending.Data(), m_pending.Length());
    if (sent > 0)
        m_pending.EraseFront(sent);
    return sent;
}

int CKXSocketTCP::SendReady(const os::SocketSet* writable, const void* data, int length)
{
    if (!IsOpen())
        return kFailed;
    return (writable && !writable->Contains(Handle())) || length < 1 ? 0 : SendOnce(data, length);
}

int CKXSocketTCP::Recv(void* buffer, int size, int milliseconds)
{
    if (!IsOpen())
        return kFailed;
    if (!buffer || size < 1)
        return 0;
    const os::Readiness ready = m_socket.Wait(true, false, milliseconds);
    return ready.readable ? ReceiveOnce(buffer, size) : ready.failed ? kFailed : 0;
}

int CKXSocketTCP::RecvReady(const os::SocketSet* readable, void* buffer, int size)
{
    if (!IsOpen() || !buffer || size < 1)
        return kFailed;
    if (!readable)
        return CKXSocketTCP::Recv(buffer, size, 0);
    return readable->Contains(Handle()) ? ReceiveOnce(buffer, size) : 0;
}

int CKXSocketTCP::RecvToBuffer(const os::SocketSet* readable)
{
    if (m_received.GetFreeSpace() < 1)
        return kFull;
    const int received = RecvReady(readable, m_received.Data() + m_received.Length(), m_received.GetFreeSpace());
    return received > 0 ? m_received.AddLength(received) : received;
}

int CKXSocketTCP::EnableSsl(bool enable)
{
    if (!enable) {
        Close();
    } else if (!m_ssl) {
        m_ssl = std::make_unique<CKXSsl>();
        m_ssl->Enable(true);
    }
    return kOk;
}

int CKXSocketTCP::SetSslFiles(const char* first, const char* second, const char* third)
{
    if (m_ssl)
        m_ssl->SetFiles(first, second, third);
    return kOk;
}

int CKXSocketTCP::MoveTo(CKXSocketTCP* other)
{
    if (!other)
        return kBadArgument;
    if (!IsOpen() || other->IsOpen())
        return kWrongState;
    other->m_socket = std::move(m_socket);
    other->m_local.Copy(m_local);
    other->m_remote.Copy(m_remote);
    other->m_ssl = std::move(m_ssl);
    MoveBytes(m_pending, other->m_pending);
    MoveBytes(m_received, other->m_received);
    return kOk;
}
