// How the harness tells a host that never reached its own code from one that went silent inside it.
#include "rig/wine/Processes.h"
#include "support/Text.h"
#include "support/WineHost.h"

#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>

using namespace test;
using testing::HasSubstr;
using testing::Not;

namespace {

constexpr std::string_view kRetried = "The rig's Wine is ended and booted anew, and the host starts once more";

std::string Bin(const std::string& name)
{
    return std::string(std::getenv("TALMORA_BIN")) + "/" + name;
}

// A first line within this, also on a busy machine, and also under emulation.
std::chrono::milliseconds StartLimit()
{
    return std::string(std::getenv("TALMORA_PRESET")) == "win32" ? 40s : 20s;
}

// The script of the end-to-end pages, which answers each line that it reads.
std::unique_ptr<WineHost> StartPage(HostLimits limits)
{
    return std::make_unique<WineHost>(Bin("kxhost.exe"), std::vector{WinePath(SourcePath("tests/e2e/page.js"))},
                                      limits);
}

// The page's first answer, after what the control logged as it was made.
std::string FirstAnswer(WineHost& page)
{
    std::string line;
    while (!(line = page.ReadLine()).starts_with("@page "))
        ;
    return line;
}

TEST(Host, ThatEndsBeforeItsFirstLineIsStartedOnceMoreInANewBootAndItIsSaidWhy)
{
    const int server = RigServer();
    testing::internal::CaptureStderr();
    std::string failure;
    try {
        // cmd ends at once and prints nothing, as a Wine that fails as it starts does.
        WineHost host("cmd", {"/c", "exit", "3"}, {.start = StartLimit()});
    } catch (const std::runtime_error& error) {
        failure = error.what();
    }
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(CountOf(log, kRetried), 1u) << log;
    EXPECT_THAT(log, HasSubstr("never reached its own code: it ended with status 3 before its first line"));
    EXPECT_THAT(log, HasSubstr("The rig's state was:\nload average: "));
    EXPECT_THAT(failure, HasSubstr("ended with status 3 before its first line, also once more in a new boot"));
    EXPECT_NE(RigServer(), server);
}

TEST(Host, ThatStaysSilentBeforeItsFirstLineRunsOnceMoreInANewBoot)
{
    // A wineserver that no longer answers holds a host before its own code.
    const int server = RigServer();
    SendSignal(server, SIGSTOP);
    testing::internal::CaptureStderr();
    const auto page = StartPage({.start = StartLimit()});
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(CountOf(log, kRetried), 1u) << log;
    EXPECT_THAT(log, HasSubstr("never reached its own code: it was silent for "));
    // The state shows the stopped server, and the new boot ended it.
    EXPECT_THAT(log, HasSubstr("thread " + std::to_string(server) + " T do_signal_stop"));
    EXPECT_NE(RigServer(), server);
    EXPECT_EQ(FirstAnswer(*page), "@page value ready");
}

TEST(Host, ThatStopsInItsOwnCodeFailsAtOnceWithItsStageAndThreads)
{
    const int server = RigServer();
    const auto page = StartPage({.start = StartLimit()});
    ASSERT_EQ(FirstAnswer(*page), "@page value ready");
    ASSERT_EQ(page->Stage(), "loaded Talmora.dll");
    const int host = page->Id();

    // Loading the DLL may take seconds on a busy machine; a host that is ready is held to a short silence.
    page->SetLimits({.silence = 4s, .watchdog = 1s});
    page->Signal("STOP");
    page->SetActivity("1 + 1");
    page->WriteLine("1%20%2B%201");
    testing::internal::CaptureStderr();
    std::string failure;
    try {
        // The control may have logged more before the stop.
        for (;;)
            page->ReadLine();
    } catch (const std::runtime_error& error) {
        failure = error.what();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    page->Kill();

    EXPECT_THAT(failure, HasSubstr("the host (process " + std::to_string(host) +
                                   ") has been silent for 4 s after it told that it loaded Talmora.dll, while it "
                                   "ran: 1 + 1. Its standard output ends:\n"));
    EXPECT_THAT(failure, HasSubstr("thread " + std::to_string(host) + " T do_signal_stop"));
    // The watchdog put the state into the log while the host was still waited for.
    EXPECT_THAT(log, HasSubstr("has been silent for 1 s after it told that it loaded Talmora.dll"));
    EXPECT_THAT(log, HasSubstr("It is waited for 3 s more."));
    EXPECT_THAT(log, Not(HasSubstr(kRetried)));
    EXPECT_EQ(RigServer(), server);
}

TEST(Host, ThatWritesForLongWithoutItsAnswerHasTheRigsStateLogged)
{
    const auto page = StartPage({.start = StartLimit()});
    ASSERT_EQ(FirstAnswer(*page), "@page value ready");
    page->SetLimits({.watchdog = 1s});
    // A line every tenth of a second for three seconds, as a long loop of calls that each log does.
    const std::string script = "for (var i = 0; i < 30; i++) { log('busy ' + i); sleep(100) }; 'done'";
    page->SetActivity(script);
    page->WriteLine("for(var%20i=0;i<30;i++){log('busy%20'+i);sleep(100)};'done'");
    testing::internal::CaptureStderr();
    const std::string answer = FirstAnswer(*page);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(answer, "@page value done");
    EXPECT_EQ(CountOf(log, "It is waited for as long as it writes."), 1u) << log;
    EXPECT_THAT(log, HasSubstr(") has not answered for 1"));
    EXPECT_THAT(log, HasSubstr("after it told that it loaded Talmora.dll, while it ran: " + script +
                               ". Its standard output ends:\n"));
    EXPECT_THAT(log, HasSubstr("\nbusy "));
    EXPECT_THAT(log, HasSubstr("The rig's state:\nload average: "));
}

} // namespace
