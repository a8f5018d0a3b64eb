// What a real server cannot be made to do.
#include "Viewer.h"

#include "KXRtsp/RtspEnding.h"
#include "kxbase/KXMD5.h"
#include "kxbase/KXText.h"
#include "kxbase/KXThread.h"
#include "support/Peer.h"
#include "support/Process.h"

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;
using testing::StartsWith;

constexpr const char* kSound = "m=audio 0 RTP/AVP 8\r\na=control:sound\r\nm=application 0 RTP/AVP 107\r\n";

// A field of a request's Digest answer, without its quotes.
std::string DigestField(const std::string& request, const std::string& name)
{
    std::string_view value = KX_TextAfter(request, ", " + name + "=").value_or("");
    if (!value.starts_with('"'))
        return std::string(value.substr(0, value.find_first_of(",\r")));
    value.remove_prefix(1);
    return std::string(value.substr(0, value.find('"')));
}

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

    static std::string Interleaved(char channel, const std::string& packet)
    {
        return std::string{'$', channel, 0, char(packet.size())} + packet;
    }

    // Answers DESCRIBE, SETUP and PLAY of the sound track, and returns the OPTIONS that follows.
    std::string Play(const std::string& setupHeaders)
    {
        Answer("", kSound);
        Answer(setupHeaders);
        Answer();
        return m_link->ReceiveThrough("\r\n\r\n");
    }

    void Reply(const std::string& headers = {}, const std::string& status = "200 OK")
    {
        m_link->Send("RTSP/1.0 " + status + "\r\n" + headers + "Content-Length: 0\r\n\r\n");
    }

    // True when a client connects within the time.
    bool IsConnectedTo(std::chrono::milliseconds time) const
    {
        os::SocketSet waiting;
        waiting.Add(m_listener.Handle());
        return os::Select(&waiting, nullptr, nullptr, int(time.count())) > 0;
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
    EXPECT_THAT(Answer(), StartsWith("OPTIONS " + Url() + " RTSP/1.0\r\nCSeq: 5\r\nSession: s1\r\n"));

    m_link->Send(Interleaved(2, Rtp(1, "one")) + "RTSP/1.0 200 OK\r\nContent-Length: 1\r\n\r\n$" +
                 Interleaved(0, Rtp(2, "other")) + Interleaved(3, "report") + Interleaved(2, Rtp(2, "two")) +
                 Interleaved(2, Rtp(3, "open")));
    ASSERT_TRUE(test::WaitFor([&] { return test::Payloads(viewer->Frames(true)) == "onetwo"; }));

    os::AdvanceClock(10'000);
    EXPECT_TRUE(viewer->Sees("4101:0 2116:0 4101:-2 4102:0 "));
    EXPECT_THAT(m_link->ReceiveUntilClosed(),
                StartsWith("TEARDOWN " + Url() + " RTSP/1.0\r\nCSeq: 6\r\nSession: s1\r\n"));
}

// As a camera writes the time-out, with a blank. A minute of pictures, in steps shorter than the client's own time-out
// for silence, and a keep-alive every 15 s.
TEST_F(RtspPeer, KeepsTheSessionByAMethodThatTheServerLists)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Public: OPTIONS, DESCRIBE, SETUP, PLAY, PAUSE, GET_PARAMETER, SET_PARAMETER, TEARDOWN\r\n", "SET_PARAMETER"},
        {"Public: DESCRIBE,SETUP,TEARDOWN,PLAY,PAUSE,GET_PARAMETER\r\n", "GET_PARAMETER"},
        {"Public: DESCRIBE, SETUP, TEARDOWN, PLAY, PAUSE\r\n", "OPTIONS"},
        {"", "SET_PARAMETER"}};
    for (const auto& [listed, method] : cases) {
        m_link.reset();
        const Viewer viewer(Url());
        Play("Session: s1; timeout=30\r\nTransport: RTP/AVP/TCP;interleaved=2-3\r\n");
        Reply(listed);
        // A sound frame is whole when the next begins.
        for (char step = 1; step <= 12; ++step) {
            m_link->Send(Interleaved(2, Rtp(step, "x")));
            ASSERT_TRUE(test::WaitFor([&] { return viewer.Frames(true).size() == size_t(step - 1); })) << listed;
            os::AdvanceClock(5'000);
            if (step % 3 == 0) {
                EXPECT_THAT(Answer(), StartsWith(method + (" " + Url() + " RTSP/1.0\r\n"))) << listed;
            }
        }
        EXPECT_EQ(viewer.Events(), "4101:0 2116:0 ") << listed;
    }
}

// The server drops a session that hears no accepted request for its time-out, and lists both methods that it then
// refuses. Each refused way is followed by the next at once, and the way that worked is kept: two minutes of pictures,
// a second at a time, without a gap.
TEST_F(RtspPeer, TriesTheNextKeepAliveAtOnceWhenOneIsRefused)
{
    constexpr int kTimeoutSeconds = 30;
    const Viewer viewer(Url());
    Play(KX_Format("Session: s1;timeout=%d\r\nTransport: RTP/AVP/TCP;interleaved=2-3\r\n", kTimeoutSeconds));
    Reply("Public: DESCRIBE, SETUP, PLAY, TEARDOWN, SET_PARAMETER, GET_PARAMETER\r\n");
    int lastAccepted = 0;
    std::string methods;
    for (int second = 1; second <= 120; ++second) {
        m_link->Send(Interleaved(2, Rtp(char(second), "x")));
        ASSERT_TRUE(test::WaitFor([&] { return viewer.Frames(true).size() == size_t(second - 1); })) << second;
        os::AdvanceClock(1'000);
        if (second % (kTimeoutSeconds / 2) != 0)
            continue;
        for (;;) {
            const std::string request = m_link->ReceiveThrough("\r\n\r\n");
            methods += request.substr(0, request.find(' ') + 1);
            if (!request.starts_with("OPTIONS ")) {
                Reply("", "405 Method Not Allowed");
                continue;
            }
            Reply();
            ASSERT_LE(second - lastAccepted, kTimeoutSeconds) << "the server would have dropped the session";
            lastAccepted = second;
            break;
        }
    }
    EXPECT_EQ(methods, "SET_PARAMETER GET_PARAMETER OPTIONS OPTIONS OPTIONS OPTIONS OPTIONS OPTIONS OPTIONS OPTIONS ");
    EXPECT_EQ(viewer.Events(), "4101:0 2116:0 ");
}

// A session that the server no longer knows is worth a new one at once; the delay between failures is for servers
// that fail.
TEST_F(RtspPeer, StartsAgainAtOnceWhenTheServerForgetsTheSession)
{
    const Viewer viewer(Url());
    Play("Session: s1;timeout=2\r\nTransport: RTP/AVP/TCP;interleaved=2-3\r\n");
    Reply("Public: DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER\r\n");
    os::AdvanceClock(1'000);
    EXPECT_THAT(Answer("", "", "454 Session Not Found"), StartsWith("GET_PARAMETER "));
    const auto forgotten = std::chrono::steady_clock::now();
    m_link = m_listener.Accept();
    EXPECT_THAT(m_link->ReceiveThrough("\r\n\r\n"), StartsWith("DESCRIBE "));
    EXPECT_LT(std::chrono::steady_clock::now() - forgotten, std::chrono::seconds(3));
    EXPECT_TRUE(viewer.Sees("4101:0 2116:0 4101:-28 4102:0 "));
}

// Datagrams that never come, as behind a firewall, make the next session ask for interleaved TCP, and only once.
TEST_F(RtspPeer, AsksForInterleavedTcpWhenNoDatagramComes)
{
    const Viewer viewer(Url("rtspu://"));
    EXPECT_THAT(Play("Session: s1\r\nTransport: RTP/AVP;unicast;client_port=5000-5001;server_port=6000-6001\r\n"),
                StartsWith("OPTIONS "));
    Reply();
    os::AdvanceClock(3'000);
    EXPECT_THAT(m_link->ReceiveUntilClosed(), StartsWith("TEARDOWN "));
    m_link = m_listener.Accept();
    Answer("", kSound);
    EXPECT_THAT(Answer("Session: s2\r\nTransport: RTP/AVP/TCP;interleaved=2-3\r\n"),
                HasSubstr("Transport: RTP/AVP/TCP;unicast;interleaved=2-3\r\n"));
    Answer();
    Reply();
    m_link->Send(Interleaved(2, Rtp(1, "by tcp")) + Interleaved(2, Rtp(2, "more")));
    ASSERT_TRUE(test::WaitFor([&] { return test::Payloads(viewer.Frames(true)) == "by tcp"; }));
    EXPECT_EQ(viewer.Events(), "4101:0 2116:0 4101:0 2116:0 ");
}

// A 461 to SETUP is asked again at once by the other transport, in the same session; a second 461 ends it.
TEST_F(RtspPeer, AsksByTheOtherTransportWhenOneIsRefused)
{
    {
        const Viewer viewer(Url());
        Answer("", kSound);
        EXPECT_THAT(Answer("", "", "461 Unsupported Transport"), HasSubstr("Transport: RTP/AVP/TCP;"));
        EXPECT_THAT(Answer("Session: s1\r\nTransport: RTP/AVP;unicast;client_port=5000-5001;server_port=6000-6001\r\n"),
                    HasSubstr("Transport: RTP/AVP;unicast;client_port="));
        EXPECT_THAT(Answer(), StartsWith("PLAY "));
        EXPECT_TRUE(viewer.Sees("4101:0 2116:0 "));
    }
    m_link.reset();
    const Viewer viewer(Url("rtspu://"));
    Answer("", kSound);
    EXPECT_THAT(Answer("", "", "461 Unsupported Transport"), HasSubstr("Transport: RTP/AVP;unicast;"));
    EXPECT_THAT(Answer("", "", "461 Unsupported Transport"), HasSubstr("Transport: RTP/AVP/TCP;"));
    EXPECT_TRUE(viewer.Sees("4101:-28 4102:0 "));
}

// Cameras answer in their own ways: a keep-alive refused by its name is asked the next way, and a stale nonce is
// renewed without a word.
TEST_F(RtspPeer, AnswersDigestChallengesInAnyOrderWithAndWithoutQop)
{
    // RFC 7616, from what the request says of itself.
    const auto isAnswered = [](const std::string& request, const std::string& nonce) {
        const std::string method = request.substr(0, request.find(' '));
        const std::string ha1 = KX_MD5Hex("user:r:pass"), ha2 = KX_MD5Hex(method + ":" + DigestField(request, "uri"));
        const std::string count = DigestField(request, "nc");
        const std::string qop = count.empty() ? "" : count + ":" + DigestField(request, "cnonce") + ":auth:";
        return DigestField(request, "nonce") == nonce &&
               DigestField(request, "response") == KX_MD5Hex(ha1 + ":" + nonce + ":" + qop + ha2);
    };
    const std::pair<std::string, const char*> cases[] = {
        {R"(Digest nonce="n1", realm="r", stale=FALSE)", ""},
        {R"(Digest qop="auth", opaque="o", algorithm=MD5, nonce="n1", realm="r")", ", qop=auth, nc=00000001, cnonce="},
        {R"(Digest realm="r", qop="auth-int, auth", nonce="n1")", ", qop=auth, nc=00000001, cnonce="}};
    for (const auto& [challenge, qop] : cases) {
        m_link.reset();
        const Viewer viewer(Url("rtsp://user:pass@"));
        Answer("WWW-Authenticate: " + challenge + "\r\n", "", "401 Unauthorized");
        const std::string describe = Answer("", kSound);
        EXPECT_TRUE(isAnswered(describe, "n1")) << describe;
        EXPECT_THAT(describe, HasSubstr(qop)) << challenge;

        const std::string stale = R"(Digest realm="r", nonce="n2", stale=TRUE, )" + challenge.substr(7);
        Answer("WWW-Authenticate: " + stale + "\r\n", "", "401 Unauthorized");
        EXPECT_TRUE(isAnswered(Answer("Session: s1;timeout=2\r\nTransport: RTP/AVP/TCP;interleaved=2-3\r\n"), "n2"));
        Answer();
        Answer("Public: DESCRIBE, SETUP, PLAY, SET_PARAMETER, GET_PARAMETER\r\n");

        os::AdvanceClock(1'000);
        EXPECT_THAT(Answer("", "", "501 Not Implemented"), StartsWith("SET_PARAMETER "));
        EXPECT_THAT(Answer("WWW-Authenticate: " + KX_Replaced(stale, "n2", "n3") + "\r\n", "", "401 Unauthorized"),
                    StartsWith("GET_PARAMETER "));
        const std::string renewed = Answer();
        EXPECT_THAT(renewed, StartsWith("GET_PARAMETER "));
        EXPECT_TRUE(isAnswered(renewed, "n3")) << renewed;
        EXPECT_EQ(viewer.Events(), "4101:0 2116:0 ") << challenge;
    }
}

TEST_F(RtspPeer, AnswersTheDigestChallengeThatItCan)
{
    const Viewer viewer(Url("rtsp://user:pass@"));
    Answer("WWW-Authenticate: Digest realm=\"r\", nonce=\"n256\", algorithm=SHA-256\r\n"
           "WWW-Authenticate: Digest realm=\"r\", nonce=\"n5\", algorithm=MD5\r\n",
           "", "401 Unauthorized");
    EXPECT_THAT(Answer(), testing::AllOf(HasSubstr("nonce=\"n5\""), HasSubstr("algorithm=MD5")));

    // One that can only be answered by another algorithm is not answered by MD5 in vain.
    m_link.reset();
    const Viewer refused(Url("rtsp://user:pass@"));
    Answer("WWW-Authenticate: Digest realm=\"r\", nonce=\"n256\", algorithm=SHA-256\r\n", "", "401 Unauthorized");
    EXPECT_EQ(m_link->ReceiveUntilClosed(), "");
    EXPECT_TRUE(refused.Sees("4101:-29 4102:0 "));
}

// A server may choose another transport than the one asked for; one that cannot be received is reported.
TEST_F(RtspPeer, ReceivesByTheTransportThatTheServerChose)
{
    os::Socket sender = os::Socket::Udp();
    ASSERT_TRUE(sender.Bind(*os::SocketAddress::Parse("127.0.0.1")));
    const uint16_t serverPort = sender.LocalAddress()->Port();
    const uint16_t clientPort = test::ClosedPort() & ~1;
    {
        const Viewer viewer(Url());
        Play(KX_Format("Session: s\r\nTransport: RTP/AVP;unicast;client_port=%d-%d;server_port=%d-%d\r\n", clientPort,
                       clientPort + 1, serverPort, serverPort + 1));
        char number = 0;
        ASSERT_TRUE(test::WaitFor([&] {
            const std::string packet = Rtp(++number, "by udp");
            sender.SendTo(packet.data(), packet.size(), *os::SocketAddress::Parse("127.0.0.1", clientPort));
            return !viewer.Frames(true).empty();
        }));
        EXPECT_EQ(test::Payloads(viewer.Frames(true)).substr(0, 6), "by udp");
    }
    // Without channels, or without any answer, the server takes those that were asked for.
    const std::tuple<const char*, const char*, char> interleaved[] = {
        {"rtspu://", "Transport: RTP/AVP/TCP;unicast;interleaved=4-5\r\n", 4},
        {"rtsp://", "Transport: RTP/AVP/TCP;unicast\r\n", 2},
        {"rtsp://", "", 2}};
    for (const auto& [scheme, transport, channel] : interleaved) {
        m_link.reset();
        const Viewer viewer(Url(scheme));
        Play("Session: s\r\n" + std::string(transport));
        m_link->Send(Interleaved(channel, Rtp(1, "by tcp")) + Interleaved(channel, Rtp(2, "more")));
        ASSERT_TRUE(test::WaitFor([&] { return test::Payloads(viewer.Frames(true)) == "by tcp"; })) << transport;
    }
    for (const char* refused : {"RTP/AVP;unicast;server_port=6000-6001", "RTP/SAVP/TLS;unicast"}) {
        m_link.reset();
        const Viewer viewer(Url());
        Answer("", kSound);
        Answer("Session: s\r\nTransport: " + std::string(refused) + "\r\n");
        EXPECT_TRUE(viewer.Sees("4101:-28 4102:0 ")) << refused;
    }
}

// RFC 2326 C.1.1: tracks are found under the Content-Base, which some cameras write without a scheme, and the
// session-level control is the URL of the whole.
TEST_F(RtspPeer, SendsRequestsToTheBaseAndTheAggregateThatTheReplyGives)
{
    const std::string host = "127.0.0.1:" + std::to_string(m_listener.Port());
    const std::tuple<std::string, std::string, std::string, std::string> cases[] = {
        {"Content-Base: " + host + "/stream0/\r\n", "", "rtsp://" + host + "/stream0/sound",
         "rtsp://" + host + "/stream0/"},
        {"Content-Base: /other/\r\n", "", "rtsp://" + host + "/other/sound", "rtsp://" + host + "/other/"},
        {"Content-Base: rtsp://" + host + "/cam/\r\n", "a=control:rtsp://" + host + "/whole\r\n",
         "rtsp://" + host + "/cam/sound", "rtsp://" + host + "/whole"},
        {"", "a=control:rtsp://" + host + "/whole\r\n", "rtsp://" + host + "/whole/sound",
         "rtsp://" + host + "/whole"}};
    for (const auto& [base, control, setup, play] : cases) {
        m_link.reset();
        const Viewer viewer(Url());
        Answer(base, "v=0\r\n" + control + kSound);
        EXPECT_THAT(Answer("Session: s\r\n"), StartsWith("SETUP " + setup + " RTSP/1.0\r\n")) << base << control;
        EXPECT_THAT(Answer(), StartsWith("PLAY " + play + " RTSP/1.0\r\n")) << base << control;
        EXPECT_THAT(m_link->ReceiveThrough("\r\n\r\n"), StartsWith("OPTIONS " + play + " RTSP/1.0\r\n"));
    }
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

    // By a native program, as Wine sends from 127.0.0.1 whichever loopback address is bound. They are sent before the
    // PLAY is answered, where they wait for the client, so that the time a busy machine takes to start the programs
    // cannot outlast the client's wait for its first datagram and turn it to TCP.
    const test::TempFolder folder;
    char number = 0;
    for (const char* host : {"127.0.0.2", "127.0.0.1", "127.0.0.1"}) {
        test::WriteText(folder.Path("packet"), Rtp(++number, host));
        test::Run(KX_Format("ffmpeg -v error -f data -i %s -map 0 -c copy -f data 'udp://127.0.0.1:%d?localaddr=%s'",
                            folder.Path("packet").c_str(), port, host));
    }
    Answer();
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
    EXPECT_THAT(m_link->ReceiveUntilClosed(), HasSubstr("\r\n\r\nTEARDOWN "));
    EXPECT_TRUE(test::WaitFor([] { return CKXThread::ReapDestroyed(true), CKXThread::GetCount() == 0; }));
}

} // namespace

namespace {

constexpr const char* kSoundSetup = "Session: s1\r\nTransport: RTP/AVP/TCP;interleaved=2-3\r\n";
// Long enough for a client on the same machine to connect many times over.
constexpr std::chrono::milliseconds kNoConnection{300};

// A camera may take the next session's SETUP before the TEARDOWN of the last, which is still on its way, and then
// counts two sessions, of which it allows only so many.
TEST_F(RtspPeer, StartsTheNextSessionOfAUrlOnceTheServerHasAnsweredTheLastOnesTeardown)
{
    std::optional<Viewer> first(Url());
    Play(kSoundSetup);
    first.reset();
    EXPECT_THAT(m_link->ReceiveThrough("\r\n\r\n"), StartsWith("TEARDOWN " + Url() + " RTSP/1.0\r\nCSeq: 5\r\n"));
    std::optional<Viewer> second(Url());
    EXPECT_FALSE(IsConnectedTo(kNoConnection));
    // The OPTIONS that was out is answered first.
    Reply();
    EXPECT_FALSE(IsConnectedTo(kNoConnection));
    Reply();
    m_link = m_listener.Accept();
    EXPECT_THAT(Play(kSoundSetup), StartsWith("OPTIONS "));

    // A server that does not answer holds the next session back only a moment.
    second.reset();
    EXPECT_THAT(m_link->ReceiveThrough("\r\n\r\n"), StartsWith("TEARDOWN "));
    const Viewer third(Url());
    EXPECT_FALSE(IsConnectedTo(kNoConnection));
    os::AdvanceClock(RtspEnding::kMostMs);
    m_link = m_listener.Accept();
    EXPECT_THAT(m_link->ReceiveThrough("\r\n\r\n"), StartsWith("DESCRIBE "));
}

TEST_F(RtspPeer, EndsASessionThatTheServerNamesOnlyAfterItsViewerLeft)
{
    std::optional<Viewer> viewer(Url());
    Answer("", kSound);
    EXPECT_THAT(m_link->ReceiveThrough("\r\n\r\n"), StartsWith("SETUP "));
    viewer.reset();
    Reply(kSoundSetup);
    EXPECT_THAT(m_link->ReceiveThrough("\r\n\r\n"),
                StartsWith("TEARDOWN " + Url() + " RTSP/1.0\r\nCSeq: 3\r\nSession: s1\r\n"));
    Reply();
    // The next session may start.
    const Viewer next(Url());
    m_link = m_listener.Accept();
    EXPECT_THAT(m_link->ReceiveThrough("\r\n\r\n"), StartsWith("DESCRIBE "));
}

} // namespace
