// The answers to challenges, against the examples of RFC 2617 and RFC 7616.
#include "KXRtsp/RtspMessages.h"
#include "kxbase/KXMD5.h"

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;

constexpr const char* kUri = "/dir/index.html";

CRTSPAuthen Challenged(const std::string& user, const std::string& password, const std::string& challenge,
                       const std::string& clientNonce = "0a4f113b")
{
    CRTSPAuthen authen;
    authen.SetUser(user, password);
    EXPECT_EQ(authen.Parse(challenge), 0) << challenge;
    authen.newClientNonce = [clientNonce] { return clientNonce; };
    return authen;
}

std::string Answer(CRTSPAuthen& authen, const std::string& method = "GET", const std::string& uri = kUri)
{
    std::string value;
    EXPECT_EQ(authen.Authorization(value, method, uri), 0);
    return value;
}

TEST(RtspAuthen, AnswersDigestWithAndWithoutQop)
{
    // RFC 2617 3.5, and the same without qop, whose response md5sum gives.
    const std::string rfc2617 =
        R"(Digest realm="testrealm@host.com", qop="auth,auth-int", )"
        R"(nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", opaque="5ccc069c403ebaf9f0171e9517f40e41")";
    CRTSPAuthen withQop = Challenged("Mufasa", "Circle Of Life", rfc2617);
    EXPECT_EQ(Answer(withQop),
              R"(Digest username="Mufasa", realm="testrealm@host.com", )"
              R"(nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", uri="/dir/index.html", )"
              R"(response="6629fae49393a05397450978507c4ef1", )"
              R"(opaque="5ccc069c403ebaf9f0171e9517f40e41", qop=auth, nc=00000001, cnonce="0a4f113b")");

    CRTSPAuthen withoutQop = Challenged(
        "Mufasa", "Circle Of Life", R"(Digest nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", realm="testrealm@host.com")");
    EXPECT_EQ(Answer(withoutQop), R"(Digest username="Mufasa", realm="testrealm@host.com", )"
                                  R"(nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", uri="/dir/index.html", )"
                                  R"(response="670fd8c2df070c60b045671b8b24ff02")");

    // RFC 7616 3.9.1, which names the algorithm.
    CRTSPAuthen rfc7616 = Challenged("Mufasa", "Circle of Life",
                                     R"(Digest realm="http-auth@example.org", qop="auth, auth-int", algorithm=MD5, )"
                                     R"(nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", )"
                                     R"(opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS")",
                                     "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ");
    EXPECT_THAT(Answer(rfc7616), HasSubstr(R"(response="8ca523f5e9506fed4657c9700eebdbec", algorithm=MD5, )"));
}

// RFC 7616 3.4.2: the "-sess" secret binds the nonce and the client nonce, which the answer then always carries.
TEST(RtspAuthen, AnswersMd5SessWithAndWithoutQop)
{
    const std::string secret = KX_MD5Hex("u:r:p"), ha2 = KX_MD5Hex("GET:" + std::string(kUri));
    const std::string ha1 = KX_MD5Hex(secret + ":n:c1");
    CRTSPAuthen withQop = Challenged("u", "p", R"(Digest realm="r", nonce="n", qop="auth", algorithm=MD5-sess)", "c1");
    EXPECT_EQ(Answer(withQop), R"(Digest username="u", realm="r", nonce="n", uri="/dir/index.html", response=")" +
                                   KX_MD5Hex(ha1 + ":n:00000001:c1:auth:" + ha2) +
                                   R"(", algorithm=MD5-sess, qop=auth, nc=00000001, cnonce="c1")");

    CRTSPAuthen withoutQop = Challenged("u", "p", R"(Digest realm="r", nonce="n", algorithm=md5-sess)", "c1");
    EXPECT_EQ(Answer(withoutQop), R"(Digest username="u", realm="r", nonce="n", uri="/dir/index.html", response=")" +
                                      KX_MD5Hex(ha1 + ":n:" + ha2) + R"(", algorithm=md5-sess, cnonce="c1")");
}

TEST(RtspAuthen, CountsTheRequestsOfEachNonce)
{
    CRTSPAuthen authen = Challenged("u", "p", R"(Digest realm="r", nonce="one", qop="auth")");
    int clientNonces = 0;
    authen.newClientNonce = [&] { return "c" + std::to_string(++clientNonces); };
    EXPECT_THAT(Answer(authen), HasSubstr("nc=00000001, cnonce=\"c1\""));
    EXPECT_THAT(Answer(authen, "PLAY"), HasSubstr("nc=00000002, cnonce=\"c1\""));
    ASSERT_EQ(authen.Parse(R"(Digest realm="r", nonce="two", qop="auth", stale=TRUE)"), 0);
    EXPECT_THAT(Answer(authen), HasSubstr("nc=00000001, cnonce=\"c2\""));
}

TEST(RtspAuthen, EscapesQuotesAndRefusesControlCharacters)
{
    const std::string challenge = R"(Digest realm="r\"s", nonce="n")";
    CRTSPAuthen quoted = Challenged(R"(a", realm="x\)", "p", challenge);
    EXPECT_THAT(Answer(quoted), testing::StartsWith(R"(Digest username="a\", realm=\"x\\", realm="r\"s", nonce="n")"));

    for (const auto& [user, password] :
         {std::pair<std::string, std::string>{"a\r\nX-Forged: 1", "p"}, {"a", std::string("p\0q", 3)}, {"a\tb", "p"}}) {
        CRTSPAuthen refused = Challenged(user, password, challenge);
        std::string value = "left";
        EXPECT_EQ(refused.Authorization(value, "DESCRIBE", "rtsp://cam/"), -4) << user;
        EXPECT_EQ(value, "");
    }
}

} // namespace
