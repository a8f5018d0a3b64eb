// What a real server cannot be made to do.
#include "Viewer.h"

#include "kxbase/KXText.h"
#include "kxbase/KXThread.h"
#include "support/Peer.h"
#include "support/Process.h"

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;
using testing::StartsWith;

constexpr const char* kSound = "m=audio 0 RTP/AVP 8\r\na=control:sound\r\nm=application 0 RTP/AVP 107\r\n";

class RtspPeer : public testing::Test {
protected:
    std::string Url(const std::string& start = "rtsp://") const
    {
        return start + "127.0.0.1:" + std::to_string(m_listener.Port()) + "/cam";
    }

    // Returns the request.
    std::string Answer(const std::string& headers = {}, const std::string& body = {},
                       const std::string& status = "200 OK")
    {
        if (!m_link)
            m_link = m_listener.Accept();
        const std::string request = m_link->ReceiveThrough("\r\n\r\n");
        m_link->Send("RTSP/1.0 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
                     "\r\n\r\n" + body);
        return request;
    }

    static std::string Rtp(char number, const std::string& payload)
    {
        return std::string("\x80\x08\0", 3) + number + std::string(3, '\0') + number + "ssrc" + payload;
    }

    test::Listener m_listener;
    std::optional<test::Connection> m_link;
};

TEST_F(RtspPeer, SendsTheStatedRequestsAndSkipsWhatItDidNotAskFor)
{
    std::optional<Viewer> viewer(Url("rtsp://Aladdin:open sesame@"));
    EXPECT_EQ(Answer("WWW-Authenticate: Digest realm=\"r\", nonce=\"n\"\r\nWWW-Authenticate: Basic realm=\"r\"\r\n", "",
                     "401 No"),
              "DESCRIBE " + Url() +
                  " RTSP/1.0\r\nCSeq: 1\r\nAccept: application/sdp\r\n"
                  "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\nUser-Agent: RTSPClient/1.0\r\n\r\n");
    EXPECT_THAT(Answer("", "a=control:*\r\n" + std::string(kSound)),
                HasSubstr("Authorization: Digest username=\"Aladdin\", realm=\"r\""));
    EXPECT_THAT(Answer("Session: s1\r\nTransport: RTP/AVP/TCP;interleaved=2-3\r\n"),
                StartsWith("SETUP " + Url() +
                           "/sound RTSP/1.0\r\nCSeq: 3\r\nTransport: RTP/AVP/TCP;unicast;interleaved=2-3\r\n"));
    EXPECT_THAT(Answer(), StartsWith("PLAY " + Url() + " RTSP/1.0\r\nCSeq: 4\r\nSession: s1\r\n"));

    const auto interleaved = [](char channel, const std::string& packet) {
        return std::string{'$', channel, 0, char(packet.size())} + packet;
    };
    m_link->Send(interleaved(2, Rtp(1, "one")) + "RTSP/1.0 200 OK\r\nContent-Length: 1\r\n\r\n$" +
                 interleaved(0, Rtp(2, "other")) + interleaved(3, "report") + interleaved(2, Rtp(2, "two")) +
                 interleaved(2, Rtp(3, "open")));
    ASSERT_TRUE(test::WaitFor([&] { return test::Payloads(viewer->Frames(true)) == "onetwo"; }));

    os::AdvanceClock(10'000);
    EXPECT_TRUE(viewer->Sees("4101:0 2116:0 4101:-2 4102:0 "));
    EXPECT_THAT(m_link->ReceiveUntilClosed(),
                StartsWith("TEARDOWN " + Url() + " RTSP/1.0\r\nCSeq: 5\r\nSession: s1\r\n"));
}

TEST_F(RtspPeer, ReportsAnUnusableDescription)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"", "", "404 Not Found"},
        {"", "", "200 OK"},
        {"", "v=0\r\n", "200 OK"},
        {"Content-Type: text/html\r\n", kSound, "200 OK"}};
    for (const auto& [headers, body, status] : cases) {
        const Viewer viewer(Url());
        m_link.reset();
        Answer(headers, body, status);
        EXPECT_TRUE(viewer.Sees("4101:-28 4102:0 ")) << body;
    }
}

TEST_F(RtspPeer, TakesDatagramsOnlyFromTheServer)
{
    const Viewer viewer(Url("rtspu://"));
    Answer("", kSound);
    const auto port =
        KX_NumberAfter<uint16_t>(Answer("Session: s\r\nTransport: RTP/AVP;unicast\r\n"), "client_port=").value();
    EXPECT_EQ(port % 2, 0);
    Answer();

    // By a native program, as Wine sends from 127.0.0.1 whichever loopback address is bound.
    const test::TempFolder folder;
    char number = 0;
    for (const char* host : {"127.0.0.2", "127.0.0.1", "127.0.0.1"}) {
        test::WriteText(folder.Path("packet"), Rtp(++number, host));
        test::Run(KX_Format("ffmpeg -v error -f data -i %s -map 0 -c copy -f data 'udp://127.0.0.1:%d?localaddr=%s'",
                            folder.Path("packet").c_str(), port, host));
    }
    EXPECT_TRUE(test::WaitFor([&] { return test::Payloads(viewer.Frames(true)) == "127.0.0.1"; }));
}

TEST(RtspUrl, IsCheckedAtTheStart)
{
    EXPECT_FALSE(KXRtsp_CreateInterface("IKXStream", "zuta://cam/"));
    EXPECT_FALSE(KXRtsp_CreateInterface("ikxstream", "rtsp://cam/"));
    EXPECT_EQ(Viewer("RTSP://127.0.0.1/").openResult, -10);
    const Viewer injected("rtsp://127.0.0.1/a\r\nX: y");
    EXPECT_EQ(injected.openResult, -4);
    EXPECT_EQ(injected.Events(), "4101:-28 ");

    const Viewer refused("rtsp://127.0.0.1:" + std::to_string(test::ClosedPort()));
    EXPECT_TRUE(refused.Sees("4101:-28 "));
    EXPECT_EQ(refused.stream->Start(), -7);
}

TEST_F(RtspPeer, SendsNoRequestThatItsLineOrHeadersCannotCarry)
{
    const std::string at = "127.0.0.1:" + std::to_string(m_listener.Port());
    for (const std::string& url : {"rtsp://" + at + "/a b", "rtsp://" + at + "/a\"b", "rtsp://" + at + "/a\tb",
                                   "rtsp://us\x01er:pw@" + at + "/", "rtsp://user:p\x7Fw@" + at + "/"}) {
        const Viewer viewer(url);
        EXPECT_EQ(viewer.openResult, -4) << url;
    }
    const Viewer viewer(Url("rtsp://a \"b:c d@"));
    EXPECT_THAT(Answer(), StartsWith("DESCRIBE " + Url() + " RTSP/1.0\r\n"));
}

TEST_F(RtspPeer, ASubscriberMayReleaseTheClient)
{
    struct Quitter {
        void OnEvent(void*, KXEvent, void*, intptr_t) { stream.Reset(); }
        KXPtr<IKXStream> stream = KXCast<IKXStream>(KXRtsp_CreateInterface("IKXStream", "rtsp://cam"));
    } quitter;
    quitter.stream->Connect(&quitter, KXCallback<&Quitter::OnEvent>);
    quitter.stream->Open(CKXUrl(Url()));
    Answer("", kSound);
    Answer("Session: s\r\n");
    Answer();
    EXPECT_THAT(m_link->ReceiveUntilClosed(), StartsWith("TEARDOWN "));
    EXPECT_TRUE(test::WaitFor([] { return CKXThread::ReapDestroyed(true), CKXThread::GetCount() == 0; }));
}

} // namespace
