#include "e2e/Page.h"
#include "support/HttpServer.h"
#include "support/Peer.h"

#include <filesystem>
#include <iostream>

using namespace test;

TEST(Cgi, ReturnsTheBodyOfASuccessfulPost)
{
    const HttpServer server;
    Page page;
    const std::string body = "é %s %n\r\n" + std::string(100000, 'x');
    EXPECT_EQ(page.Call("IGetCGI", server.Url("/sized"), body), body);
    EXPECT_EQ(page.Call("IGetCGI", server.Url("/chunked"), "a=1"), "a=1");
    EXPECT_EQ(page.Call("IGetCGI", server.Url("/sized"), ""), "");
    EXPECT_EQ(page.Call("IGetCGI", server.Url("/missing"), "a=1"), "error");
    EXPECT_EQ(page.Call("IGetCGI", server.Url("/cut"), "a=1"), "error");
}

TEST(Cgi, PostsToTheRootOfAUrlWithoutAPathAndToIPv6Literals)
{
    const HttpServer v4;
    const HttpServer v6("/nonexistent", "::1");
    Page page;
    EXPECT_EQ(page.Call("IGetCGI", v4.Url(""), "a=1"), "a=1");
    EXPECT_EQ(page.Call("IGetCGI", v6.Url("/sized"), "b=2"), "b=2");
    EXPECT_EQ(page.Call("IGetCGI", v6.Url(""), "c=3"), "c=3");
    EXPECT_THAT(v6.Requests(), testing::HasSubstr("\"POST / HTTP/1.1\""));
}

TEST(Cgi, RefusesALengthThatIsNoNumberWithoutWaiting)
{
    const HttpServer server;
    Page page;
    for (const char* path : {"/negative-length", "/length-past-64-bits"}) {
        const int ms = std::stoi(page.Eval("var start = new Date().getTime(); var answer = control.IGetCGI(" +
                                           Js(server.Url(path)) + ", 'abc'); new Date().getTime() - start"));
        EXPECT_EQ(page.Eval("answer"), "error") << path;
        EXPECT_LT(ms, 2000) << path;
    }
}

TEST(Cgi, GivesUpOnAnAnswerAboveTheLimitBeforeItHoldsIt)
{
    constexpr size_t kLimit = 16 << 20;
    constexpr size_t kMargin = 1 << 20;
    const HttpServer server;
    Page page;
    // So that what the first answer leaves, in the host and its heap, is not counted.
    EXPECT_EQ(page.Call("IGetCGI", server.Url("/sized"), std::string(kMargin, 'x')).size(), kMargin);
    page.PeakMemoryGrowth();
    for (const char* path : {"/endless", "/endless-chunked", "/gigabyte"}) {
        EXPECT_EQ(page.Call("IGetCGI", server.Url(path), ""), "error") << path;
        const size_t held = page.PeakMemoryGrowth();
        EXPECT_LT(held, kLimit + kMargin) << path;
        std::cout << path << ": at most " << held / 1024 << " KB more held\n";
    }
}

TEST(Cgi, SendsNothingForHttpsOrAUrlThatARequestLineCannotCarry)
{
    const Listener listener;
    const std::string host = "127.0.0.1:" + std::to_string(listener.Port());
    Page page;
    EXPECT_EQ(page.Call("IGetCGI", "http://" + host + "\r\nCookie:x/", "secret"), "error");
    EXPECT_EQ(page.Call("IGetCGI", "http://" + host + "/a HTTP/1.1\r\n", "secret"), "error");
    EXPECT_EQ(page.Call("IGetCGI", "http://" + host + "/cgi?a=1 2", "secret"), "error");
    EXPECT_EQ(page.Call("IGetCGI", "HTTPS://" + host + "/", "secret"), "error");

    // Whatever connections those made come before this one.
    page.Start("control.IGetCGI(" + Js("http://" + host + "/last") + ", '')");
    std::string request;
    while (request.empty())
        request = listener.Accept().ReceiveUntilClosed();
    EXPECT_THAT(request, testing::StartsWith("POST /last "));
    EXPECT_EQ(page.Finish(), "error");
}

TEST(SubChannels, PassBetweenProcessesWhileTheirControlLives)
{
    Page writer;
    Page reader;
    EXPECT_EQ(reader.ResultOf("IGetSubChannels", 8000), kSFalse);
    const std::string longer(5000, '7');
    for (const std::string& text : {std::string("1,2,通道"), longer, std::string(), std::string("3")}) {
        EXPECT_EQ(writer.ResultOf("ISetSubChannels", 8000, text), kSOk);
        EXPECT_EQ(reader.Call("IGetSubChannels", 8000), text);
    }
    EXPECT_EQ(reader.ResultOf("IGetSubChannels", 8001), kSFalse);
    EXPECT_EQ(reader.ResultOf("ISetSubChannels", 8000, std::string(40000, 'x')), kSFalse);
    EXPECT_EQ(reader.Call("IGetSubChannels", 8000), "3");

    writer.Eval("destroyControl()");
    EXPECT_EQ(reader.ResultOf("IGetSubChannels", 8000), kSFalse);
}

TEST(Versions, ComeFromTheFileBesideTheControl)
{
    const Installation installation;
    Page page(installation.Path());
    EXPECT_EQ(page.Call("IGetPluginVersion") + page.Call("IGetKH"), "");
    WriteText(installation.Path("TalmoraConfig.ini"), "[Version_Info]\r\nVersion=2.5.1\r\n[Config]\r\nKH=C0042\r\n");
    EXPECT_EQ(page.Call("IGetPluginVersion"), "2.5.1");
    EXPECT_EQ(page.Call("IGetKH"), "C0042");
    EXPECT_EQ(page.Call("IQueryNewVerInfo", "abc") + page.Call("IQueryNewVerInfo", "35"), "11");
    EXPECT_EQ(page.Call("IQueryNewVerInfo", "36"), "");

    page.Call("IStartQueryVer");
    EXPECT_TRUE(std::filesystem::is_directory(NativePath(page.AppDataFolder() + R"(Local\Talmora)")));
}
