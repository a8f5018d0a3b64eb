// Any page may call any method with anything, at any time.
#include "e2e/Cameras.h"
#include "e2e/Page.h"
#include "simdevice/Device.h"
#include "support/Peer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <string_view>

using namespace test;

namespace {

constexpr size_t kMethodCount = 218;
// Thousands of calls are too many for one test, so each takes a share of the methods.
constexpr size_t kShares = 4;
// What a call may hold the page for, unless docs/methods.md says that it waits for a device: a moment, 250 ms on an
// idle machine. The peers below never answer or refuse at once, so a call that waited for one would hold the page
// until the control gives up on it or tries it again, which takes seconds. Such a wait is told from a moment that a
// busy machine stretched by a limit of a second, judged beside the page's pace (see sweep.js).
constexpr int kMomentMs = 1000;

// Under emulation, Wine takes about 1.2 ms to make and place a window, so a panel of 256 cells takes 0.6 s to 0.9 s
// to replace one of 256. The 64-bit DLL does it in 0.15 s. That is the page's own work, which a busy machine slows as
// much as the rest of the page, so it too is judged beside the page's pace.
constexpr int kEmulatedPanelMs = 1500;

bool IsEmulated()
{
    const char* preset = std::getenv("TALMORA_PRESET");
    return preset && std::string_view(preset) == "win32";
}

// "{"": 1000, "IExportConfig": 55000, ..., "paced": {...}}": the moment, and the waits of docs/methods.md, in
// milliseconds, for sweep.js; "paced" names those of them that are judged beside the page's pace, as the moment is.
std::string ListedWaits()
{
    static const std::regex kRow(R"(^\| `(\w+)` \| (\d+) s \|)");
    std::string waits = "{\"\": " + std::to_string(kMomentMs);
    if (IsEmulated())
        waits += ", \"ICreatePanel\": " + std::to_string(kEmulatedPanelMs) + ", \"paced\": {\"ICreatePanel\": 1}";
    std::ifstream page(SourcePath("docs/methods.md"));
    std::smatch row;
    for (std::string line; std::getline(page, line);)
        if (std::regex_search(line, row, kRow))
            waits += ", " + Js(row.str(1)) + ": " + std::to_string(std::stoi(row.str(2)) * 1000);
    return waits + "}";
}

class Sweep : public testing::TestWithParam<size_t> {
protected:
    // The sweep has stored folders.
    ~Sweep() override { std::filesystem::remove_all(NativePath(m_alarmPath.substr(0, m_alarmPath.rfind('\\')))); }

    // `prepare` is the script that restores, before each method, the state to be tried. `waits` are the longest that
    // each call may hold the page, as ListedWaits gives them; with them, the panel first leaves full screen untimed:
    // Wine hands a full-screen window to the window manager, and when the window hides it waits 2 s for one to answer,
    // which the rig's display lacks.
    void SweepMethods(const std::string& prepare = "", const std::string& waits = "null")
    {
        const std::string leave = waits == "null" ? "" : "control.ISetFullScreen(false); ";
        m_page.Eval(ReadText(SourcePath("tests/e2e/sweep.js")));
        std::istringstream listing(m_page.Eval("listMethods(control)"));
        std::vector<std::string> methods(std::istream_iterator<std::string>(listing), {});
        ASSERT_EQ(methods.size(), kMethodCount);
        // Last, as the others are to meet the panel of the test, or none.
        std::stable_partition(methods.begin(), methods.end(),
                              [](auto& it) { return !it.starts_with("ICreatePanel:"); });

        for (size_t index = GetParam(); index < methods.size(); index += kShares)
            EXPECT_EQ(m_page.Eval(leave + "prepare(" + Js(prepare) + ", " + waits + ") + sweep(" + Js(methods[index]) +
                                  ", " + waits + ")"),
                      "");
    }

    // Views 0 and 1 play the main and a sub-stream of the device, and view 2 an RTSP server that never answers.
    void SweepWhileViewsPlay(const sim::Device& device, uint16_t rtspPort)
    {
        m_page.Call("ICreatePanel", 4, 4, true);
        const std::string urls[] = {device.Url("/mode=real&idc=1&ids=1"), device.Url("/mode=real&idc=1&ids=2"),
                                    "rtsp://127.0.0.1:" + std::to_string(rtspPort) + "/silent"};
        std::string play = "function play() {";
        for (size_t view = 0; view < std::size(urls); ++view)
            play += " timed('IStartView', function () { control.IStartView(" + Js(urls[view]) + ", " +
                    std::to_string(view) + "); });";
        m_page.Eval(play + " }");
        SweepMethods("timed('ISetSize', function () { control.ISetSize(320, 240); });"
                     "if (!(control.IGetState(1) & 0x10)) play()",
                     ListedWaits());
        std::cout << "The longest call: " << m_page.Eval("longest.call + ' held the page for ' + longest.held + ' ms'")
                  << '\n';
    }

    const Installation m_installation;
    Page m_page{m_installation.Path()};
    const std::string m_alarmPath = m_page.Call("IGetAlarmPath");
};

} // namespace

TEST_P(Sweep, TakesAnythingBeforeThereIsAPanel)
{
    SweepMethods();
}

TEST_P(Sweep, TakesAnythingWhileAViewPlays)
{
    const RtspServer server(ColourStream("/red", "red"));
    m_page.Call("ICreatePanel", 4, 4, true);
    m_page.Eval("function play() { control.IStartView(" + Js(server.Url("/red")) + ", 0); }");
    m_page.Eval("play()");
    ASSERT_TRUE(ScreenShows(m_page.Cell(0, 2).Centre(), kRed));
    SweepMethods("control.ISetSize(320, 240); if (!(control.IGetState(0) & 0x10)) play()");

    // The control is still of use.
    m_page.Eval("control.IDeleteSmartSnapPanel(); control.IDeleteFaceComparisonPanel(); control.ISetSize(320, 240);"
                "control.ICreatePanel(1, 1, true); play()");
    EXPECT_TRUE(ScreenShows(m_page.Screen().Centre(), kRed));
}

TEST_P(Sweep, TakesAnythingOnAPlaybackPanel)
{
    m_page.Call("ICreatePanel", 4, 4, false);
    SweepMethods();
}

// Peers that take a connection and then say nothing: the device has logged in before, and the connection of the page
// keeps it so, while its views start again and again.
TEST_P(Sweep, HoldsThePageForAMomentAtMostWhilePeersAreSilent)
{
    sim::Device device(sim::Options().Serve(2, sim::LoadClip(ColourClip("red"), 160, 96)));
    const Listener silent;
    m_page.Call("ISetConnection", device.Url("/mode=real&idc=1&ids=1"));
    ASSERT_TRUE(WaitFor([&] { return device.AcceptedLogins() == 1; }));
    device.Stall(true);
    SweepWhileViewsPlay(device, silent.Port());
}

TEST_P(Sweep, HoldsThePageForAMomentAtMostWhileLinksAreCut)
{
    sim::Device device(sim::Options().Serve(2, sim::LoadClip(ColourClip("red"), 160, 96)));
    m_page.Call("ISetConnection", device.Url("/mode=real&idc=1&ids=1"));
    ASSERT_TRUE(WaitFor([&] { return device.AcceptedLogins() == 1; }));
    device.Stop();
    SweepWhileViewsPlay(device, ClosedPort());
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, Sweep, testing::Range(size_t(0), kShares));
