#pragma once

#include "kxbase/ByteReader.h"
#include "kxbase/KXSocket.h"
#include "kxbase/KXThread.h"

#include <functional>

// A session's connection, and its place on the one thread that serves all sessions.
// Any thread attaches, detaches and posts; the rest is for the pool's thread, or for whoever has detached it.
class CZUTASocket final : public CKXSocketTCP {
public:
    using Request = std::function<void()>;

    // The callback is called on every pass while the socket is attached.
    CZUTASocket(void* context, KXWorkerCallback onPolling) : m_context(context), m_onPolling(onPolling) {}

    // kWrongState when it is attached already.
    int AttachPool();
    // False when it was not attached. Waits for a running pass, unless called from it.
    bool DetachPool();
    bool IsAttached() const;

    // For the next pass; kWrongState while it is not attached.
    int PostRequest(Request request);
    std::vector<Request> TakeRequests();

    // Begins to connect, with empty buffers.
    int Open(const std::string& host, uint16_t port) override;
    // The bytes leave when the socket is writable.
    int Queue(ByteSpan bytes);
    // For the last bytes before closing: waits a little for room.
    void FlushNow();

private:
    void* const m_context;
    const KXWorkerCallback m_onPolling;

    mutable CKXMutex m_poolLock;
    std::shared_ptr<CKXThreadPool> m_pool;
    // Not in the pool's own queue, where one could outlive its session.
    std::vector<Request> m_requests;
};
