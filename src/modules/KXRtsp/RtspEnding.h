#pragma once

#include "KXRtsp/RtspSession.h"
#include "KXRtsp/RtspSocket.h"
#include "KXRtsp/RtspWorker.h"

// A session that its client has left, until the server has answered its TEARDOWN. A camera limits its sessions, and
// may take the SETUP of a new session before a TEARDOWN that is still on its way, so a URL's next session starts only
// once none of that URL is ending. None ends for longer than kMostMs.
class RtspEnding final : private RtspSession::Owner {
public:
    static constexpr uint32_t kMostMs = 1000;

    // Ends the session on the worker's thread, or at once when there is nothing to wait for.
    static void Begin(const std::string& url, std::unique_ptr<CRTSPSocket> socket, std::unique_ptr<RtspSession> session,
                      RtspWorker& worker);
    static bool IsEnding(const std::string& url);
    // Returns once every session has ended.
    static void WaitForAll();

private:
    RtspEnding(const std::string& url, std::unique_ptr<CRTSPSocket> socket, std::unique_ptr<RtspSession> session,
               RtspWorker& worker);
    ~RtspEnding();

    void OnPolling(const CKXMessageT* message, uint64_t tick, int* wait);
    bool IsOver();

    void QueueRequest(const std::string& request) override { m_socket->Queue(request); }
    os::SocketAddress ServerAddress() const override
    {
        return m_socket->RemoteAddress().Get().value_or(os::SocketAddress());
    }
    void OnDescribed(KXPtr<CKXMediaDesc> /*desc*/) override {}
    void OnPlaying() override {}
    int OnPacket(const KXPtr<CPacket>& /*frame*/) override { return kOk; }
    void OnEndOfRecording() override {}

    // Last to go, as it may take the worker's thread with it.
    const std::shared_ptr<RtspWorker> m_worker;
    const std::string m_url;
    std::unique_ptr<CRTSPSocket> m_socket;
    std::unique_ptr<RtspSession> m_session;
    CKXTimeout m_deadline{kMostMs};
};
