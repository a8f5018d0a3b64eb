#include "kxbase/KXHttpSocket.h"

#include "kxbase/KXTime.h"

#include "support/HttpServer.h"
#include "support/Peer.h"

#include <gmock/gmock.h>

namespace {

constexpr int kLongMs = 30000;

// As from a socket: a byte at a time, with what was not consumed offered again.
int Trickle(CKXHTTPCommand& response, std::string_view bytes, CKXString& body)
{
    std::string held;
    for (char byte : bytes) {
        const int consumed = response.RecvResponse(held += byte, &body);
        if (consumed < 0)
            return consumed;
        held.erase(0, consumed);
    }
    return response.IsComplete();
}

TEST(HttpMessage, ReadsBodiesHoweverTheyAreCut)
{
    const std::string chunked = "Transfer-Encoding: Chunked\r\nContent-Length: 9\r\n\r\n";
    const std::string parts = "Content-Type: multipart/mixed;boundary=B\r\nContent-Length: 31\r\n\r\n";
    const struct {
        std::string rest;
        int result;
        const char* body;
    } cases[] = {{"Content-Length:5\r\n\r\nhello, more", 1, "hello"},
                 {"content-length: 5\r\n\r\nhel", 0, "hel"},
                 {"\r\nnot a body", 1, ""},
                 {chunked + "2\r\nhe\r\nA;x\r\nllo\r\nworld\r\n0\r\n\r\n", 1, "hello\r\nworld"},
                 {chunked + "FFFFFFFE\r\nhello", -15, ""},
                 {chunked + "2\r\nheXY3\r\nllo\r\n0\r\n\r\n", -15, "he"},
                 {chunked + "2\r\nhe\n\r3\r\nllo\r\n0\r\n\r\n", -15, "he"},
                 {parts + "--b\r\nContent-Length: 5\r\n\r\nhello", 1, "hello"},
                 {parts + "--B\r\nContent-Length: -5\r\n\r\nhello", -15, ""},
                 {parts + "--other", -15, ""}};
    for (const auto& each : cases) {
        CKXHTTPCommand response;
        CKXString body;
        EXPECT_EQ(Trickle(response, "HTTP/1.1 200 OK\r\n" + each.rest, body), each.result) << each.rest;
        EXPECT_EQ(body.View(), each.body);
    }
}

TEST(HttpMessage, ReadsHeads)
{
    CKXHTTPCommand head;
    head.ParseResponse("RTSP/1.0 401 Not so\r\nCSeq: 7\r\nSession: ab;timeout=10\r\nConnection: Keep-Alive\r\n"
                       "Set-Cookie: a\r\nSet-Cookie: b\r\nwww-authenticate:   Basic\r\n\r\n");
    EXPECT_EQ(std::tie(head.code, head.reason, head.cseq, head.sessionId, head.sessionTimeoutSeconds, head.challenge),
              std::tuple(401, "Not so", 7, "ab", 10, "Basic"));
    EXPECT_TRUE(head.keepAlive);
    EXPECT_THAT(head.setCookies, testing::ElementsAre("a", "b"));

    head.Reset();
    head.ParseRequest("PLAY /a RTSP/1.0\r\nSession: ab\r\n\r\n");
    EXPECT_EQ(std::tie(head.code, head.method, head.uri, head.sessionTimeoutSeconds),
              std::tuple(200, "PLAY", "/a", 60));

    head.Reset();
    head.ParseResponse("HTTP/1.1 200\r\n\r\n");
    EXPECT_EQ(head.code, -1);
    EXPECT_TRUE(head.IsComplete());
}

TEST(HttpMessage, ReadsTheSessionTimeOutWithBlanksAroundItsSigns)
{
    const std::tuple<const char*, const char*, int> cases[] = {{"ab;timeout=5", "ab", 5},
                                                               {"ab; timeout=30", "ab", 30},
                                                               {"ab ; Timeout = 2 ", "ab", 2},
                                                               {"ab;\ttimeout=\t7", "ab", 7},
                                                               {"ab;other=1; timeout=90", "ab", 90},
                                                               {"ab;timeout=", "ab", 60},
                                                               {"ab", "ab", 60}};
    for (const auto& [value, id, seconds] : cases) {
        CKXHTTPCommand head;
        head.ParseResponse("RTSP/1.0 200 OK\r\nSession: " + std::string(value) + "\r\n\r\n");
        EXPECT_EQ(std::tie(head.sessionId, head.sessionTimeoutSeconds), std::tuple(id, seconds)) << value;
    }
}

TEST(HttpMessage, WritesAChunkedResponse)
{
    CKXHTTPCommand response;
    CKXString out;
    out.Reserve(1000);
    EXPECT_EQ(response.BuildResponse(&out, nullptr), -1);
    response.SetProtocol("HTTP/1.1");
    response.code = 499;
    response.location = "/100%s";
    response.chunked = response.cacheHeadersOff = true;
    response.BuildResponse(&out, nullptr);
    EXPECT_EQ(response.AppendBodyData(out, "hello world"), 11);
    response.AppendBodyData(out, {});
    EXPECT_EQ(out.View(), "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nLocation: /100%s\r\n"
                          "Transfer-Encoding: chunked\r\n\r\nb\r\nhello world\r\n0\r\n\r\n");
}

TEST(HttpMessage, DumpsNoSecret)
{
    CKXHTTPCommand request;
    request.ParseRequest(
        "GET /authen=a&secret HTTP/1.1\r\nHost: cam\r\nAuthorization: secret\r\nCookie: secret\r\n\r\n");
    testing::internal::CaptureStdout();
    request.Dump();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_THAT(log, testing::HasSubstr("m_host       = cam"));
    EXPECT_THAT(log, testing::Not(testing::HasSubstr("secret")));
}

TEST(HttpChallenge, ReadsParametersInAnyOrder)
{
    using Kind = CKXHTTPAuthen::Kind;
    const struct {
        const char* challenge;
        Kind kind;
        const char *realm, *nonce;
        bool stale, offersAuthQop;
        const char *algorithm, *opaque;
    } cases[] = {
        {R"(Digest realm="r", nonce="n", stale="no")", Kind::Digest, "r", "n", false, false, "", ""},
        {R"(Digest nonce="x", realm="y")", Kind::Digest, "y", "x", false, false, "", ""},
        {R"(digest qop="auth-int, auth",algorithm=MD5 ,nonce="n", realm = "a \"b\" \\", opaque="o", stale=TRUE)",
         Kind::Digest, R"(a "b" \)", "n", true, true, "MD5", "o"},
        {R"(Digest realm="r", nonce="n", qop="auth-int", Basic realm="b")", Kind::Digest, "r", "n", false, false, "",
         ""},
        {R"(Basic charset="UTF-8", realm="b")", Kind::Basic, "b", "", false, false, "", ""},
        // Tokens carry "-": neither of these is plain MD5 with qop=auth, and what follows them is still read.
        {R"(Digest realm="r", nonce="n", algorithm=MD5-sess, qop=auth-int, opaque="o")", Kind::Digest, "r", "n", false,
         false, "MD5-sess", "o"},
    };
    for (const auto& each : cases) {
        CKXHTTPAuthen authen;
        ASSERT_EQ(authen.Parse(each.challenge), 0) << each.challenge;
        EXPECT_EQ(
            std::tie(authen.kind, authen.realm, authen.nonce, authen.stale, authen.offersAuthQop, authen.algorithm,
                     authen.opaque),
            std::tuple(each.kind, each.realm, each.nonce, each.stale, each.offersAuthQop, each.algorithm, each.opaque))
            << each.challenge;
    }

    CKXHTTPAuthen authen;
    ASSERT_EQ(authen.Parse(R"(Digest realm="r", nonce="n", stale=true)"), 0);
    for (const char* refused : {R"(Digest realm="r")", R"(Digest realm="r", nonce=")", R"(Digest realm="r", nonce="")",
                                R"(Digest realm="r", nonce=)", R"(Digest nonce="n")", R"(Bearer realm="r", nonce="n")",
                                R"(Basic realm="")", "Basic"})
        EXPECT_EQ(authen.Parse(refused), -1) << refused;
    EXPECT_EQ(authen.Parse(""), -4);
    EXPECT_EQ(std::tie(authen.kind, authen.realm, authen.nonce, authen.stale),
              std::tuple(CKXHTTPAuthen::Kind::Digest, "r", "n", true));
}

TEST(HttpChallenge, QuotesWhatAQuotedStringCanCarry)
{
    EXPECT_EQ(KX_QuotedString(R"(a"b\c)"), R"("a\"b\\c")");
    EXPECT_EQ(KX_QuotedString(""), "\"\"");
    using namespace std::string_view_literals;
    for (std::string_view refused : {"a\r\nb"sv, "a\0b"sv, "\t"sv, "\x7f"sv})
        EXPECT_EQ(KX_QuotedString(refused), std::nullopt);
}

TEST(HttpSocket, PostsToARealServer)
{
    const test::HttpServer server;
    std::string sent;
    while (sent.size() < 100'000)
        sent += std::to_string(sent.size()) + "\r\n";

    const std::pair<const char*, int> cases[] = {{"/sized", 200},  {"/SIZED", 404}, {"/chunked", 200},
                                                 {"/closed", 200}, {"/gzip", -1},   {"/cut", -1}};
    CKXHTTPSocket socket;
    for (const auto& [path, status] : cases) {
        CKXString body(sent.c_str());
        EXPECT_EQ(socket.Request("POST", server.Url(path), &body, kLongMs), status) << path;
        EXPECT_TRUE(status != 200 || body.View() == sent) << path;
    }
}

TEST(HttpSocket, RefusesABodyAboveTheLimitAsSoonAsItPassesIt)
{
    const test::HttpServer server;
    CKXHTTPSocket socket;
    const std::string largest(CKXHTTPSocket::kLargestBody, 'x');
    for (const char* path : {"/sized", "/chunked", "/closed"}) {
        CKXString body(largest.c_str());
        EXPECT_EQ(socket.Request("POST", server.Url(path), &body, kLongMs), 200) << path;
        EXPECT_EQ(body.Length(), CKXHTTPSocket::kLargestBody) << path;
        body.Append("x");
        EXPECT_EQ(socket.Request("POST", server.Url(path), &body, kLongMs), -1) << path;
    }
    // Each would go on until the time-out without the limit.
    for (const char* path : {"/endless", "/endless-chunked", "/gigabyte"}) {
        CKXString body;
        EXPECT_EQ(socket.Request("POST", server.Url(path), &body, kLongMs), -1) << path;
    }
}

TEST(HttpSocket, SendsTheStatedHeadAndGivesUpOnSilence)
{
    const test::Listener listener;
    const std::string authority = "127.0.0.1:" + std::to_string(listener.Port());
    CKXString body("ab");
    EXPECT_EQ(CKXHTTPSocket().Request("POST", "http://" + authority + "/cgi?x=1", &body, 1000), -1);
    EXPECT_EQ(
        listener.Accept().ReceiveUntilClosed(),
        "POST /cgi?x=1 HTTP/1.1\r\nHost: " + authority +
            "\r\nConnection: close\r\nPragma: no-cache\r\nCache-Control: no-store\r\nContent-Length: 2\r\n\r\nab");
}

TEST(HttpSocket, SendsNoByteOfASecureRequest)
{
    const test::Listener listener;
    CKXHTTPSocket socket;
    socket.EnableSsl(true);
    for (int attempt = 0; attempt < 2; ++attempt) {
        CKXString body("secret");
        EXPECT_EQ(socket.Request("POST", "https://127.0.0.1:" + std::to_string(listener.Port()) + "/", &body, kLongMs),
                  -1);
        EXPECT_EQ(listener.Accept().ReceiveUntilClosed(), "");
    }
}

// A length that is not a number leaves the body without an end: nothing would come but the time-out.
TEST(HttpSocket, RefusesALengthThatIsNoNumberAtOnce)
{
    const test::HttpServer server;
    CKXHTTPSocket socket;
    for (const char* path : {"/negative-length", "/length-past-64-bits", "/length-with-words"}) {
        CKXString body("abc");
        const uint64_t start = KX_GetTickMs();
        EXPECT_EQ(socket.Request("POST", server.Url(path), &body, kLongMs), -1) << path;
        EXPECT_LT(KX_GetTickMs() - start, 2000u) << path;
    }
}

TEST(HttpSocket, AsksForTheRootWithoutAPathAndReachesIPv6Literals)
{
    const test::HttpServer v4;
    const test::HttpServer v6("/nonexistent", "::1");
    for (const std::string& url : {v4.Url(""), v6.Url("/sized"), v6.Url("")}) {
        CKXString body("abc");
        EXPECT_EQ(CKXHTTPSocket().Request("POST", url, &body, kLongMs), 200) << url;
        EXPECT_EQ(body.View(), "abc") << url;
    }
    EXPECT_THAT(v6.Requests(), testing::HasSubstr("\"POST / HTTP/1.1\""));

    const struct {
        const char* url;
        const char *host, *ip, *path;
        uint16_t port;
    } cases[] = {{"http://cam", "cam", "cam", "/", 80},
                 {"http://[::1]:8080/x", "[::1]:8080", "::1", "/x", 8080},
                 {"http://[fe80::1]/x?y", "[fe80::1]", "fe80::1", "/x?y", 80},
                 {"rtsp://cam:99", "cam:99", "cam", "/", 99}};
    for (const auto& [url, host, ip, path, port] : cases) {
        CKXHTTPUrl parsed;
        ASSERT_EQ(parsed.Parse(url), 0) << url;
        EXPECT_EQ(parsed.m_host, host);
        EXPECT_EQ(parsed.m_ip, ip);
        EXPECT_EQ(parsed.m_path, path);
        EXPECT_EQ(parsed.m_port, port);
    }
}

TEST(HttpSocket, RefusesBadUrls)
{
    for (const char* url : {"", "cam/a", "http://", "http:///a", "http://cam:65616/", "http://[::1/", "http://[::1]x/",
                            "http://[]:80/", "http://:80/"})
        EXPECT_EQ(CKXHTTPUrl().Parse(url), -1) << url;
    // A request line has no room for them, and cutting the URL there would send the rest elsewhere.
    for (const char* url : {"http://cam/a b", "http://cam/a ", "http://cam\r\nX:y/", "http://cam/\"", "http://cam/\x7f",
                            "http://cam/a\tb"})
        EXPECT_EQ(CKXHTTPUrl().Parse(url), -4) << url;
    EXPECT_EQ(CKXHTTPUrl().Parse(" http://cam/a'b"), 0);
}

} // namespace
