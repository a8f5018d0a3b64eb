#pragma once

#include "ZUTANetSDK/DVRProtocol.h"
#include "kxbase/KXMutex.h"
#include "kxbase/KXSignal.h"
#include "kxbase/KXSocket.h"
#include "kxbase/KXTime.h"
#include "kxbase/KXUrl.h"

// How long a session or stream waits after any failure.
inline constexpr uint32_t kDvrRetryMs = 30000;

// The state of a session or stream, with the error that led to it. Any thread may read it.
template <class State>
class IDVRState {
public:
    State GetState() const { return m_state; }
    int GetError() const { return m_error; }
    // Its events come on the device's worker.
    IKXSignal& Signal() { return m_signal; }

protected:
    explicit IDVRState(State state) : m_state(state) {}

    void Enter(State state, int error, KXEvent event)
    {
        m_error = error;
        m_state = state;
        m_signal.Emit(this, event, reinterpret_cast<void*>(intptr_t(state)), error);
    }

private:
    std::atomic<State> m_state;
    std::atomic<int> m_error = 0;
    IKXSignal m_signal;
};

// A connection that is cut into messages and keeps itself alive. All but SendMessage is for the device's worker.
class IDVRSocket : public CKXObject {
public:
    void SendMessage(ByteSpan message);

protected:
    int Connect(const CKXUrl& device, int receiveBufferSize);
    void Close();
    // Sends and receives what it can. Negative when the connection has failed, or a message has.
    int Poll(int* wait);
    virtual int OnMessage(const DVRMessage& message) = 0;

    CKXTimeout m_keepAlive;

private:
    void SendKeepAlive();
    bool HasPendingSend();
    int FlushSend(const os::SocketSet& writable);
    int OnRecv(const os::SocketSet& readable);
    int SplitMessages(ByteSpan bytes);

    CKXSocketTCP m_socket;
    CKXMutex m_sendLock;
    CKXString m_queue;
};
