#pragma once

#include "KXRtsp/RtpSocket.h"
#include "kxbase/KXUrl.h"

// One session's dialogue, from DESCRIBE to TEARDOWN. It is given the bytes of the connection and says what to send.
class RtspSession {
public:
    class Owner {
    public:
        virtual void QueueRequest(const std::string& request) = 0;
        virtual os::SocketAddress ServerAddress() const = 0;
        virtual void OnTrackHead(const CKXVideoHead& /*head*/) {}
        virtual void OnDescribed(KXPtr<CKXMediaDesc> desc) = 0;
        virtual void OnPlaying() = 0;
        virtual int OnPacket(const KXPtr<CPacket>& frame) = 0;
        virtual void OnEndOfRecording() = 0;

    protected:
        ~Owner() = default;
    };

    // What OnReceived returns when the server has forgotten the session, which is worth starting again at once.
    static constexpr int kSessionGone = kNotFound;

    // `hasFallenBack` when an earlier session of the same start already left the first transport.
    RtspSession(Owner& owner, const CKXUrl& url, Transport transport, bool hasFallenBack = false);

    // Unicast UDP becomes interleaved TCP and the reverse, once: true when it did. `reason` goes into the log.
    bool FallBack(const char* reason);
    Transport GetTransport() const { return m_transport; }
    bool HasFallenBack() const { return m_hasFallenBack; }

    // These return what Send does.
    int SendDescribe();
    int SendKeepAliveIfDue();
    // Asks the server to end the session, and hands it to `owner`, which is given no more frames or news: at once, or
    // once the request that is out has been answered, as a SETUP's answer may name the session.
    void End(Owner& owner);
    // Ending, with nothing more to hear: the TEARDOWN has been answered, or no session was given.
    bool HasEnded() const { return m_isEnding && m_pending == Request::None; }

    // Returns the bytes consumed, or an error that ends the session: kCheckFailed when the login is refused.
    int OnReceived(std::string_view bytes);
    // Reads the tracks' datagrams. True when more may be waiting.
    bool PollTracks(SocketWatcher& watcher);

private:
    enum class Request { None, Describe, Setup, Play, Teardown, KeepAlive, Options };

    struct Sent {
        Request request = Request::None;
        const char* requestLine = nullptr;
        std::string url;
        std::string headers;
    };

    int OnRecvInterleaved(ByteSpan bytes);
    int OnRecvResponse(std::string_view bytes);
    int OnReply(Request request);
    int OnReplyWhileEnding();
    void SendTeardown();
    int OnUnauthorized();
    int OnDescribeReply();
    int ParseDescription(CSDPParser& sdp);
    void AddTrack(std::span<const std::string_view> section, const std::string& controlBase);
    void ReportTracks();
    int OnSetupReply();
    int OnTransportRefused();
    int OnPlayReply();
    int OnKeepAliveReply();
    void ChooseKeepAlive();
    int SendSetupOrPlay();
    // kBadArgument, and nothing sent, for credentials that cannot be written.
    int Send(Request request, const char* requestLine, const std::string& url, const std::string& headers = {});
    void NoticeEndOfRecording();

    Owner* m_owner;
    const CKXUrl m_url;
    const uint64_t m_startTick = KX_GetTickMs();
    Transport m_transport;
    bool m_hasFallenBack;
    CRTSPAuthen m_authen;
    CRTSPCommand m_reply;
    Request m_pending = Request::None;
    Sent m_lastSent;
    // Challenges answered in a row, for one request.
    int m_challenges = 0;
    uint16_t m_nextCSeq = 1;
    // The URL of the requests that are about the whole session.
    std::string m_sessionUrl;
    std::string m_sessionId;
    uint32_t m_keepAliveMs = 0;
    CKXTimeout m_keepAlive;
    // An index into the keep-alive methods, of which the server's OPTIONS reply chooses.
    size_t m_keepAliveMethod = 0;
    // At most one of each sort, the video track first.
    std::vector<std::unique_ptr<CRTPSocket>> m_tracks;
    bool m_awaitsEnd;
    bool m_isEnding = false;
    int m_repliesBeforeTeardown = 0;
};
