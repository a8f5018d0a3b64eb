#pragma once

#include "KXMedia/StreamKeys.h"
#include "KXNetSDK/session/MediaCollector.h"
#include "KXNetSDK/session/ZUTASocket.h"
#include "KXNetSDK/stream/MediaMemory.h"
#include "kxbase/KXUrl.h"

// One zuta session: a TCP connection that a set-up opens, with its time-outs, heartbeat and reconnection.
// Only plain connections are spoken; a device that asks for a cipher fails the session with kNotSupported.
//
// The owner connects, configures and opens it. All else runs on the thread that every session shares, and so do the
// events: a subscriber must not block, but may stop and release the session. PacketReceived has the header of the
// frame's last message for its param, ExtendedReply the raw reply and its size, EndOfFile nothing; the others have a
// CKXMsg.
class CZUTAStreamBase : public IKXStream {
public:
    const char* GetScheme() const override { return "zuta"; }
    // Also starts it.
    int Open(const CKXUrl& url) override;
    int Start() override;
    // Waits for a running event.
    int Stop() override;
    // From a start until the stop, also while there is no connection.
    bool IsAttached() const { return m_socket.IsAttached(); }
    // The default key stands in for an empty one.
    int SetKeys(const char* encrypt, const char* decrypt, const char* media) override;
    void SetAutoReconnect(bool reconnects) { m_reconnects = reconnects; }
    void SetCustomID(const std::string& text);

    // These know only the packets given to OnPacket: the adapters keep those of the wire themselves.
    int GetMediaDesc(KXPtr<CKXMediaDesc>& desc) override { return m_memory.GetMediaDesc(desc); }
    int GetHeadPacket(KXPtr<CPacket>& packet) override { return m_memory.GetHeadPacket(packet); }

    // Whether an event says that the device speaks no sessions, and is to be reached through the library.
    static bool IsRefusalOfSessions(KXEvent code, const void* data);

protected:
    // Frames are assembled, but not emitted.
    static constexpr int kStreamHeld = 5;

    explicit CZUTAStreamBase(ZUTASessionKind kind);

    // On the owner's thread, while the session is stopped.
    virtual int ParseUrl(const CKXUrl& url) = 0;
    // Takes "timeout=", in seconds, from a path. False when no number follows it.
    bool ParseTimeout(std::string_view path);

    virtual int OnStart();
    virtual void OnStop();
    virtual int SendSetup();
    // After the set-up reply, and after the open reply.
    virtual int SendOpen() = 0;
    virtual int SendPlay() = 0;
    // For a session with more to send than its requests: it is asked whenever those have all left.
    virtual bool HasBulkData() const { return false; }
    virtual int SendBulkData() { return kOk; }

    // Any result but kOk ends the connection.
    virtual int OnRecvOpen(const ZUTAMsgHeader& reply);
    virtual int OnRecvPlay(const ZUTAMsgHeader& reply);
    virtual int OnRecvEnd() { return kNotSupported; }
    virtual int OnRecvPause(const ZUTAMsgHeader&) { return kNotSupported; }
    virtual int OnRecvResume(const ZUTAMsgHeader&) { return kNotSupported; }
    virtual int OnRecvSeek(const ZUTAMsgHeader&) { return kNotSupported; }
    virtual int OnRecvSwitch(const ZUTAMsgHeader&) { return kNotSupported; }
    virtual int OnRecvMakeKeyFrame(const ZUTAMsgHeader&) { return kNotSupported; }
    virtual int OnRecvBitrate(const ZUTAMsgHeader&) { return kNotSupported; }
    virtual int OnRecvUpgrade(const ZUTAMsgHeader&) { return kNotSupported; }
    virtual int OnRecvExtended(const ZUTAMsgHeader& reply, ByteSpan parameters);

    // Handles the whole messages at the front. The number of bytes used, or an error.
    int OnReceived(ByteSpan bytes);
    // For a frame that does not come from the wire.
    int OnPacket(CPacket* packet);

    // The value also becomes the stream's error, and a connection that ends with an error is not reported again.
    virtual void Notify(KXEvent code, int value, int extra = 0);
    // Notifies SourceFailed and gives kFailed.
    int Fail(int error);
    // Reports the status, if it is one of refusal, without making it the stream's error.
    int NotifyRefusal(KXEvent code, const ZUTAMsgHeader& reply);
    void EmitExtendedReply(const ZUTAMsgHeader& reply);

    bool IsStreaming() const { return TestState(kStreamRunning); }
    // Sets the state, and starts the heartbeat and the receive time-out.
    void BeginStreaming();
    // The request runs on the pool's thread, unless the connection is down by then.
    int PostRequest(CZUTASocket::Request request) { return m_socket.PostRequest(std::move(request)); }
    int PostWhileStreaming(CZUTASocket::Request request);

    int Send(const ZUTARequest& request);
    // The same, and the next reply goes to OnRecvOpen.
    int SendOpenRequest(const ZUTARequest& request);
    // The body of the open and play requests.
    std::vector<uint8_t> Credentials() const;
    std::string UrlForLog() const { return Url().ForLog(); }

private:
    enum class Awaited { Setup, Open, Nothing };

    void FinalRelease() override;
    void OnPolling(const CKXMessageT*, uint64_t, int* wait);
    void RunPass(int& wait);
    int PollSocket();
    int Receive();
    void EndConnection(int result);
    void AwaitReconnection();
    void SendTeardown();

    int OnRecvSetup(const ZUTAMsgHeader& reply);
    int OnRecvMedia(ByteSpan bytes);
    int OnRecvReply(ByteSpan bytes);
    int Dispatch(const ZUTAMsgHeader& reply, ByteSpan parameters);
    int OnRecvHeartbeat(const ZUTAMsgHeader& reply);

    const ZUTASessionKind m_kind;
    CZUTASocket m_socket;
    CMediaMemory m_memory;
    std::atomic<bool> m_reconnects = true;

    // Under m_mutex. The keys are those of the enciphered modes.
    StreamKeys m_keys;
    std::string m_customId;

    // Held for a whole pass, and guards all that follows. What a subscriber asks for from within a pass is put off
    // until its end.
    CKXMutex m_passLock;
    bool m_isInPass = false;
    bool m_stopsAfterPass = false;
    bool m_diesAfterPass = false;

    Awaited m_awaited = Awaited::Setup;
    size_t m_checkBlockSize = kZUTACheckBlockSize;
    CMediaCollector m_media;
    bool m_waitsForKeyFrame;
    // Nothing more is tried until the next start.
    bool m_isDormant = false;
    uint32_t m_receiveTimeoutMs = 60'000;
    CKXTimeout m_receiveTimer;
    CKXTimeout m_heartbeatTimer;
    CKXTimeout m_reconnectTimer;
    // 0 once the first picture has come.
    uint64_t m_startTick = 0;
};
