#pragma once

#include "KXRtsp/RtpReorder.h"
#include "KXRtsp/RtspMessages.h"
#include "KXRtsp/SocketWatcher.h"
#include "KXRtsp/rtpmedia.h"

// The URL of an "a=control:" value: an absolute one as it stands, else appended to the base.
std::string ResolveControl(std::string_view value, const std::string& base);

// One track: its section of the description, its transport, and its depacketizer.
class CRTPSocket {
public:
    enum class State { New, SetupSent, TransportKnown, Playing };

    // `section` is an "m=" line with the lines that belong to it. kNotSupported when nothing here can play it.
    int Init(std::span<const std::string_view> section, const std::string& streamUrl, const std::string& controlBase,
             const CRTPMedia::FrameSink& sink);
    // The "Transport: " line of SETUP.
    std::string BuildTransport(Transport transport, os::Family family);
    // Datagrams are taken only from the server. kNotSupported for a transport that cannot be received.
    int ParseTransport(std::string_view value, const os::SocketAddress& server);
    // With the sequence number of the first packet, when the server gives it.
    void Play(std::optional<uint16_t> firstSequence);
    // A SETUP that the server refused is asked again, by another transport.
    void ForgetSetup();

    // Reads the datagrams that have come. True when more may be waiting.
    bool Poll(SocketWatcher& watcher);
    // False when the channel is not this track's.
    bool OnInterleaved(int channel, ByteSpan packet);
    int OnRtpPacket(ByteSpan packet);

    int FillMediaDesc(CKXMediaDesc& desc) const { return m_media->FillMediaDesc(desc); }
    CRTPMedia& Media() const { return *m_media; }
    bool IsVideo() const { return m_isVideo; }
    State GetState() const { return m_state; }
    const std::string& ControlUrl() const { return m_controlUrl; }
    bool HasSaidBye() const { return m_hasSaidBye; }

    ~CRTPSocket();

private:
    void ParseAttribute(std::string_view line, const std::string& controlBase);
    void OpenPortPair(os::Family family);
    std::optional<ByteSpan> Receive(const os::Socket& socket);

    State m_state = State::New;
    bool m_isVideo = false;
    int m_payloadType = 0;
    std::string m_controlUrl;
    FrameMarks m_marks;
    std::unique_ptr<CRTPMedia> m_media;

    TransportAnswer m_asked;
    TransportAnswer m_transport;
    os::SocketAddress m_server;
    os::Socket m_rtp;
    os::Socket m_rtcp;
    uint16_t m_clientPort = 0;
    std::vector<uint8_t> m_datagram;
    // Datagrams may overtake each other; interleaved packets cannot.
    RtpReorder m_reorder{[this](ByteSpan packet) { OnRtpPacket(packet); }};
    // When a BYE came by UDP, which does not keep it behind the media.
    std::optional<uint64_t> m_byeAtMs;
    bool m_hasSaidBye = false;
};
