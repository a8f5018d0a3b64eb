#pragma once

#include "KXRtsp/RtspSession.h"

// A session whose requests go nowhere. It asks for interleaved media, and so opens no socket unless told to.
class RtspHarness final : private RtspSession::Owner {
public:
    RtspHarness() { m_session.SendDescribe(); }

    void Receive(std::string_view bytes) { m_session.OnReceived(bytes); }
    void Describe(std::string_view sdp)
    {
        Receive("RTSP/1.0 200 OK\r\nContent-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" + std::string(sdp));
    }

private:
    void QueueRequest(const std::string&) override {}
    os::SocketAddress ServerAddress() const override { return *os::SocketAddress::Parse("127.0.0.1"); }
    void OnDescribed(KXPtr<CKXMediaDesc>) override {}
    void OnPlaying() override {}
    int OnPacket(const KXPtr<CPacket>&) override { return kOk; }
    void OnEndOfRecording() override {}

    RtspSession m_session{*this, CKXUrl("rtsp://me:secret@cam/tracks?starttime=20240305T100000Z"),
                          Transport::Interleaved};
};
