#pragma once

#include "KXNetCtrl/NETBitRate.h"
#include "KXRtsp/RtspSession.h"
#include "KXRtsp/RtspSocket.h"
#include "KXRtsp/RtspWorker.h"
#include "kxbase/KXStream.h"

// The stream of an RTSP URL. It starts a new session some time after each failure, until it is stopped, and each once
// the URL's last session has ended (RtspEnding). One worker serves all clients and emits their events.
class CRTSPClient final : public IKXStream, private RtspSession::Owner {
public:
    const char* GetScheme() const override { return "rtsp"; }
    int Open(const CKXUrl& url) override;
    int Start() override;
    int Stop() override;
    int GetBitRate() override;
    int GetMediaDesc(KXPtr<CKXMediaDesc>& desc) override;
    int GetHeadPacket(KXPtr<CPacket>& packet) override;

private:
    struct Event {
        KXEvent code;
        int result = kOk;
        KXPtr<CPacket> frame;
    };

    void OnPolling(const CKXMessageT* message, uint64_t tick, int* wait);
    int OnStart();
    int OnTimer();
    // Hands the session over to end.
    void OnStop(RtspWorker& worker);
    void EmitEvents();
    void EmitFrame(CPacket& frame);
    int Notify(KXEvent code, int result);

    void QueueRequest(const std::string& request) override { m_socket->Queue(request); }
    os::SocketAddress ServerAddress() const override;
    void OnDescribed(KXPtr<CKXMediaDesc> desc) override;
    void OnPlaying() override;
    int OnPacket(const KXPtr<CPacket>& frame) override;
    void OnEndOfRecording() override { m_events.push_back({KXEvent::EndOfFile}); }

    // Under m_mutex. The worker is held from Start to Stop.
    std::shared_ptr<RtspWorker> m_worker;
    KXPtr<CKXMediaDesc> m_desc;
    KXPtr<CPacket> m_lastKeyFrame;

    // While the client is started, these belong to the worker's thread.
    CKXUrl m_requestUrl;
    Transport m_transport = Transport::Interleaved;
    // Once a session has left the first transport, the later ones of this start keep to the other.
    bool m_hasFallenBack = false;
    RtspWorker* m_serving = nullptr;
    std::unique_ptr<CRTSPSocket> m_socket;
    std::unique_ptr<RtspSession> m_session;
    CKXTimeout m_retry;
    CKXTimeout m_silence;
    // From PLAY over unicast UDP until the first packet.
    CKXTimeout m_udpSilence;
    // Emitted at the end of a pass, since a subscriber may stop or release the client; that expires m_run.
    std::vector<Event> m_events;
    std::shared_ptr<bool> m_run;

    CNETBitRate m_bitRate{1000, 5000};
};
