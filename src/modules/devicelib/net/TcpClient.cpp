#include "devicelib/net/TcpClient.h"

#include <mutex>

namespace GX_LIB {

namespace {

using Connecting = os::Socket::Connecting;

constexpr uint64_t kFirstAttemptDelayMs = 10'001;
constexpr uint64_t kAttemptMs = 6000;
constexpr int kAttemptWaitMs = 100;

constexpr uint64_t kDirectSendTimeoutMs = 10'000;
constexpr int kDirectSendSliceMs = 50;

// So that one fast peer does not keep the worker from the others.
constexpr int kReadsPerPass = 16;

} // namespace

bool TPTCPClient::ConnectV4(const std::string& host, uint16_t port, int timeoutMs)
{
    return Connect(os::Family::V4, host, port, timeoutMs);
}

bool TPTCPClient::ConnectV6(const std::string& host, uint16_t port, int timeoutMs)
{
    return Connect(os::Family::V6, host, port, timeoutMs);
}

bool TPTCPClient::Connect(os::Family family, const std::string& host, uint16_t port, int timeoutMs)
{
    m_state = State::Idle;
    m_host = host;
    m_port = port;
    if (BeginConnecting(family, timeoutMs) != Connecting::Done) {
        DropSocket();
        return false;
    }
    MarkConnected();
    return Register();
}

bool TPTCPClient::Attach(os::Socket socket, int key)
{
    Close();
    m_key = key;
    SetSocket(std::move(socket));
    MarkConnected();
    return Register();
}

void TPTCPClient::Close()
{
    m_state = State::Idle;
    m_autoReconnect = false;
    DropSocket();
}

// What waits to be sent was meant for a link that is going.
void TPTCPClient::CloseSending()
{
    m_autoReconnect = false;
    std::lock_guard lock(m_sendLock);
    DropUnsent();
    if (m_socket)
        m_socket->ShutdownSending();
}

// The peer has just answered on another link, so there is nothing to wait for.
void TPTCPClient::ForceReconnect()
{
    Close();
    m_autoReconnect = true;
    m_hasFailedAttempt = false;
    m_nextStep = os::TickMs();
    m_state = State::Waiting;
}

Connecting TPTCPClient::BeginConnecting(os::Family family, int timeoutMs)
{
    DropSocket();
    const auto peer = family == os::Family::V4 ? os::SocketAddress::Resolve(m_host, m_port)
                                               : os::SocketAddress::Parse(m_host, m_port);
    if (!peer || peer->GetFamily() != family)
        return Connecting::Failed;

    os::Socket socket = os::Socket::Tcp(family);
    ApplyBufferSizes(socket);
    if (socket.Connect(*peer) == Connecting::Failed)
        return Connecting::Failed;
    SetSocket(std::move(socket));
    return AwaitConnection(timeoutMs);
}

Connecting TPTCPClient::AwaitConnection(int timeoutMs)
{
    if (!m_socket)
        return Connecting::Failed;
    const os::Readiness ready = m_socket->Wait(false, true, timeoutMs);
    if (!ready.writable && !ready.failed)
        return Connecting::InProgress;
    if (!ready.failed && m_socket->PendingError() == 0)
        return Connecting::Done;
    // The error can be read only once; after that the socket would look connected.
    DropSocket();
    return Connecting::Failed;
}

void TPTCPClient::SetSocket(os::Socket socket)
{
    std::lock_guard lock(m_sendLock);
    m_socket = std::make_shared<os::Socket>(std::move(socket));
}

void TPTCPClient::MarkConnected()
{
    m_queue.Clear();
    m_hasFailedAttempt = false;
    m_lastActivity = os::TickMs();
    m_state = State::Connected;
}

bool TPTCPClient::Register()
{
    if (CNetManager::AddHandle({m_socket, this}))
        return true;
    m_state = State::Lost;
    DropSocket();
    return false;
}

// Nothing that was meant for one connection may reach the next.
void TPTCPClient::DropSocket()
{
    if (!m_socket)
        return;
    CNetManager::RemoveHandle(*this);
    std::lock_guard lock(m_sendLock);
    m_socket->Shutdown();
    m_socket.reset();
    DropUnsent();
}

void TPTCPClient::DropUnsent()
{
    m_queue.Clear();
    m_sending = {};
    m_unsent = {};
    m_isSending = false;
}

IOListener::Interest TPTCPClient::GetInterest()
{
    return IsConnected() ? Interest{true, m_isSending || !m_queue.IsEmpty()} : Interest{};
}

void TPTCPClient::OnRead(std::span<uint8_t> buffer)
{
    if (!IsConnected())
        return;
    if (Receive(buffer))
        Flush();
    else
        ReportLoss();
}

bool TPTCPClient::Receive(std::span<uint8_t> buffer)
{
    for (int reads = 0; reads < kReadsPerPass; ++reads) {
        const int count = m_socket->Receive(buffer.data(), buffer.size());
        if (count <= 0)
            return count == os::kWouldBlock;
        m_lastActivity = os::TickMs();
        if (!m_listener.OnData(m_key, buffer.first(count)))
            return false;
        if (size_t(count) < buffer.size())
            break;
    }
    return true;
}

void TPTCPClient::ReportLoss()
{
    State expected = State::Connected;
    if (!m_state.compare_exchange_strong(expected, State::Lost))
        return;
    m_socket->Shutdown();
    m_listener.OnDisconnect(m_key);
}

SendResult TPTCPClient::PostSend(int tag, CAutoBufferPtr buffer)
{
    if (!IsConnected())
        return kSendNotConnected;
    const SendResult result = m_queue.Push({tag, std::move(buffer)});
    Flush();
    return result;
}

// Never waits: what is left over goes when the worker finds the socket writable.
void TPTCPClient::Flush()
{
    std::unique_lock lock(m_sendLock, std::try_to_lock);
    while (lock && IsConnected()) {
        if (!m_sending.buffer) {
            std::optional<CSendQueue::Item> next = m_queue.Pop();
            if (!next)
                return;
            m_sending = std::move(*next);
            m_unsent = m_sending.buffer->Data();
            m_isSending = true;
        }
        const int count = m_socket->Send(m_unsent.data(), m_unsent.size());
        if (count == os::kSocketError)
            m_socket->Shutdown(); // the worker's next read reports the loss
        if (count <= 0)
            return;
        m_unsent = m_unsent.subspan(count);
        if (m_unsent.empty())
            CompleteUnsent();
    }
}

void TPTCPClient::CompleteUnsent()
{
    const int tag = std::exchange(m_sending, {}).tag;
    m_isSending = false;
    if (tag == kOrdinaryTag)
        m_lastActivity = os::TickMs();
    if (tag != kSilentTag)
        m_listener.OnSendDone(m_key, tag);
}

int TPTCPClient::Send(ByteSpan data)
{
    std::lock_guard lock(m_sendLock);
    if (!IsConnected() || !FinishUnsent())
        return kSendFailed;
    ByteSpan rest = data;
    if (SendWhole(rest))
        return int(data.size());
    // After half a packet the peer could not make sense of anything more.
    if (rest.size() < data.size())
        m_socket->Shutdown();
    return kSendFailed;
}

bool TPTCPClient::FinishUnsent()
{
    while (m_sending.buffer) {
        if (!SendWhole(m_unsent))
            return false;
        CompleteUnsent();
    }
    return true;
}

bool TPTCPClient::SendWhole(ByteSpan& data)
{
    uint64_t lastProgress = os::TickMs();
    while (!data.empty()) {
        const int count = m_socket->Send(data.data(), data.size());
        if (count > 0) {
            data = data.subspan(count);
            lastProgress = os::TickMs();
        } else if (count == os::kSocketError || !IsConnected() || os::TickMs() - lastProgress > kDirectSendTimeoutMs) {
            return false;
        } else {
            m_socket->Wait(false, true, kDirectSendSliceMs);
        }
    }
    return true;
}

void TPTCPClient::SetKeepAlive(Bytes packet, int intervalSeconds)
{
    m_keepAlive = CAutoBuffer::Create(std::move(packet));
    m_keepAliveIntervalMs = uint64_t(intervalSeconds) * 1000;
    m_lastKeepAlive = os::TickMs();
}

uint64_t TPTCPClient::SilenceMs() const
{
    const uint64_t lastActivity = m_lastActivity; // first, or it could be later than now
    return os::TickMs() - lastActivity;
}

void TPTCPClient::OnTick()
{
    const State state = m_state;
    if (state == State::Connected)
        return TickConnected();
    if (!m_autoReconnect)
        return;

    if (state == State::Lost) {
        DropSocket();
        m_nextStep = os::TickMs() + kFirstAttemptDelayMs;
        m_state = State::Waiting;
    } else if (state == State::Waiting) {
        TickWaiting();
    } else if (state == State::Connecting) {
        TickConnecting();
    }
}

void TPTCPClient::TickConnected()
{
    if (m_checksTimeout && SilenceMs() > (m_keepAlive ? kReceiveTimeoutMs : kTimeoutWithoutKeepAliveMs)) {
        ReportLoss();
        DropSocket();
    } else if (m_keepAlive && os::TickMs() - m_lastKeepAlive > m_keepAliveIntervalMs) {
        PostSend(kSilentTag, m_keepAlive);
        m_lastKeepAlive = os::TickMs();
    }
}

void TPTCPClient::TickWaiting()
{
    if (os::TickMs() < m_nextStep)
        return;
    const Connecting connecting =
        BeginConnecting(m_host.find(':') == std::string::npos ? os::Family::V4 : os::Family::V6, kAttemptWaitMs);
    m_nextStep = os::TickMs() + kAttemptMs;
    m_state = State::Connecting;
    // A near peer answers within the wait, and need not wait for the next tick too.
    if (connecting == Connecting::Done)
        TickConnecting();
}

void TPTCPClient::TickConnecting()
{
    if (AwaitConnection(0) == Connecting::Done) {
        MarkConnected();
        // Before the worker knows the socket, so that a new loss cannot be reported ahead of this.
        m_listener.OnReconnect(m_key);
        if (!Register())
            m_listener.OnDisconnect(m_key);
    } else if (os::TickMs() >= m_nextStep) {
        m_hasFailedAttempt = true;
        m_state = State::Waiting;
    }
}

} // namespace GX_LIB
