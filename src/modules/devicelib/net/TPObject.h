// What the transports share.
#pragma once

#include "devicelib/protocol/AutoBuffer.h"
#include "os/Mutex.h"
#include "os/Socket.h"

#include <deque>
#include <optional>

namespace GX_LIB {

enum SendResult : int { kSendQueued = 1, kSendFailed = -1, kSendNotConnected = -2, kSendQueueFull = -3 };

inline constexpr int kOrdinaryTag = 0;
// Such a packet is not reported when it has gone, and is no sign of life.
inline constexpr int kSilentTag = -1;

// The key is a server connection's number, and otherwise 0.
class ITPListener {
public:
    // On the network worker. False drops the connection.
    virtual bool OnData(int key, ByteSpan data) = 0;
    // On the worker or on a sending thread.
    virtual void OnSendDone(int /*key*/, int /*tag*/) {}
    // On the accept thread. False refuses the connection.
    virtual bool OnAccept(int /*key*/, const os::SocketAddress& /*peer*/) { return false; }
    virtual void OnClose(int /*key*/) {}
    // On the worker, or for silence on the ticking thread.
    virtual void OnDisconnect(int /*key*/) {}
    // On the ticking thread, before anything is received on the new connection.
    virtual void OnReconnect(int /*key*/) {}

protected:
    ~ITPListener() = default;
};

class ITPObject {
public:
    static constexpr uint64_t kReceiveTimeoutMs = 60'000;

    virtual ~ITPObject() = default;
    ITPObject(const ITPObject&) = delete;
    ITPObject& operator=(const ITPObject&) = delete;

    // For sockets made afterwards; 0 is the system's default.
    void SetReceiveBufferSize(int bytes) { m_receiveBufferSize = bytes; }

protected:
    ITPObject(ITPListener& listener, int sendBufferSize) : m_listener(listener), m_sendBufferSize(sendBufferSize) {}

    void ApplyBufferSizes(const os::Socket& socket) const;

    ITPListener& m_listener;

private:
    int m_receiveBufferSize = 0;
    const int m_sendBufferSize;
};

// Safe on any thread.
class CSendQueue {
public:
    struct Item {
        int tag = kOrdinaryTag;
        CAutoBufferPtr buffer;
    };

    SendResult Push(Item item);
    std::optional<Item> Pop();
    bool IsEmpty() const;
    void Clear();

private:
    mutable os::Mutex m_lock;
    std::deque<Item> m_items;
};

} // namespace GX_LIB
