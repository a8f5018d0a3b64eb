#pragma once

#include "devicelib/net/NetManager.h"
#include "devicelib/net/TPObject.h"

namespace GX_LIB {

// One TCP connection with a send queue, a keep-alive, a watch on silence and its own reconnection.
// Any thread may send. Everything else is for one owner at a time, and not for the network worker.
class TPTCPClient : public ITPObject, private IOListener {
public:
    // What a link without keep-alive may stay silent before it counts as lost.
    static constexpr uint64_t kTimeoutWithoutKeepAliveMs = 150'000;

    explicit TPTCPClient(ITPListener& listener) : ITPObject(listener, 0) {}
    ~TPTCPClient() override { Close(); }

    bool ConnectV4(const std::string& host, uint16_t port, int timeoutMs);
    bool ConnectV6(const std::string& host, uint16_t port, int timeoutMs);
    // Takes over an accepted socket.
    bool Attach(os::Socket socket, int key);
    // Also ends automatic reconnection. Afterwards the listener is not called.
    void Close();
    // Sends nothing more, not even what is queued, and lets the peer read the end of the stream. The peer's own close
    // then comes as a loss; nothing reconnects.
    void CloseSending();

    SendResult PostSend(int tag, CAutoBufferPtr buffer);
    // Overtakes the queue, but never splits a packet. Gives the length, or -1 when the peer took nothing for too long.
    int Send(ByteSpan data);

    void SetKeepAlive(Bytes packet, int intervalSeconds);
    void SetAutoReconnect(bool on) { m_autoReconnect = on; }
    void SetTimeoutCheck(bool on) { m_checksTimeout = on; }
    // One step of keep-alive, time-out and reconnection.
    void OnTick();
    // Gives the connection up, unreported, so that the next tick begins a new one.
    void ForceReconnect();

    bool IsConnected() const { return m_state == State::Connected; }
    // Since the connection was lost.
    bool HasFailedToReconnect() const { return m_hasFailedAttempt; }
    uint64_t SilenceMs() const;

private:
    enum class State { Idle, Connected, Lost, Waiting, Connecting };

    Interest GetInterest() override;
    void OnRead(std::span<uint8_t> buffer) override;
    bool Receive(std::span<uint8_t> buffer);
    void ReportLoss();

    void Flush();
    bool FinishUnsent();
    void CompleteUnsent();
    bool SendWhole(ByteSpan& data);

    bool Connect(os::Family family, const std::string& host, uint16_t port, int timeoutMs);
    os::Socket::Connecting BeginConnecting(os::Family family, int timeoutMs);
    os::Socket::Connecting AwaitConnection(int timeoutMs);
    void SetSocket(os::Socket socket);
    void MarkConnected();
    bool Register();
    void DropSocket();
    // Under m_sendLock: the queue and what is left of the packet being sent.
    void DropUnsent();

    void TickConnected();
    void TickWaiting();
    void TickConnecting();

    std::string m_host;
    uint16_t m_port = 0;
    int m_key = 0;
    std::atomic<State> m_state = State::Idle;
    std::atomic<uint64_t> m_lastActivity = 0;

    // Held while bytes are written. The socket changes only under it, and only while the worker does not know us.
    os::Mutex m_sendLock;
    std::shared_ptr<os::Socket> m_socket;
    CSendQueue m_queue;
    CSendQueue::Item m_sending;
    ByteSpan m_unsent; // what is left of m_sending
    std::atomic<bool> m_isSending = false;

    CAutoBufferPtr m_keepAlive;
    uint64_t m_keepAliveIntervalMs = 0;
    uint64_t m_lastKeepAlive = 0;
    bool m_checksTimeout = true;

    bool m_autoReconnect = false;
    bool m_hasFailedAttempt = false;
    uint64_t m_nextStep = 0; // when waiting or connecting is over
};

} // namespace GX_LIB
