#include "e2e/Cameras.h"
#include "e2e/Page.h"
#include "support/Packets.h"

#include <cstdlib>
#include <functional>
#include <iostream>

using namespace test;

namespace {

constexpr int kAwaitsDecoder = 0x4000;
constexpr int kCannotDraw = 0x8000;

bool IsEmulated()
{
    const char* preset = std::getenv("TALMORA_PRESET");
    return preset && std::string_view(preset) == "win32";
}

// What the host holds, as its script tells it.
struct Holdings {
    int threads = 0;
    int handles = 0;
    int megabytes = 0; // of address space
};

class Renderers : public testing::Test {
protected:
    Holdings Held()
    {
        const std::string held = page.Eval("[threadCount(), handleCount(), addressSpace()].join(',')");
        Holdings holdings;
        std::sscanf(held.c_str(), "%d,%d,%d", &holdings.threads, &holdings.handles, &holdings.megabytes);
        return holdings;
    }

    // Each round opens a window on the red camera that view 0 plays all along, and closes it again. Once the first
    // rounds have made what a process makes only once, the host holds no more after the last round than before it.
    void ExpectRoundsLeaveNothing(const std::string& what, int rounds, const std::function<void()>& round)
    {
        constexpr int kWarmUpRounds = 3;
        constexpr int kSpareThreads = 2;
        constexpr int kSpareHandles = 20;
        constexpr int kSpareMegabytes = 40;
        for (int i = 0; i < kWarmUpRounds; ++i)
            round();
        const Holdings before = Held();
        for (int i = 0; i < rounds && !HasFatalFailure(); ++i)
            round();
        // A renderer that went last ends its worker a moment later.
        EXPECT_TRUE(WaitFor([&] { return Held().threads <= before.threads + kSpareThreads; })) << what;
        const Holdings after = Held();
        std::cout << what << ", " << rounds << " rounds: threads " << before.threads << " -> " << after.threads
                  << ", handles " << before.handles << " -> " << after.handles << ", address space " << before.megabytes
                  << " -> " << after.megabytes << " MB\n";
        EXPECT_LE(after.handles, before.handles + kSpareHandles) << what;
        EXPECT_LE(after.megabytes, before.megabytes + kSpareMegabytes) << what;
        EXPECT_TRUE(ScreenShows(page.Cell(0, 2).Centre(), kRed)) << what;
    }

    ColourCameras cameras;
    Page page;
};

} // namespace

// A show lives while any view plays its camera, but the renderer of a window that is gone goes with its window.
TEST_F(Renderers, GoWithTheirWindowsWhileAnotherViewPlaysTheirCamera)
{
    // A renderer left behind in each round would show as a thread and several handles each.
    const int kRounds = IsEmulated() ? 20 : 100;
    const std::string red = cameras.Camera("red");
    page.Eval("moveControl(control, 0, 0, 480, 540); control.ICreatePanel(4, 4, true); control.IStartView(" + Js(red) +
              ", 0); var other = null");
    ASSERT_TRUE(ScreenShows(page.Cell(0, 2).Centre(), kRed));

    ExpectRoundsLeaveNothing("picture in picture", kRounds, [&] {
        const Point corner = page.Cell(1, 2).At(0.9, 0.9);
        page.Call("ICreatePIP", 1, 1.5, 2);
        ASSERT_TRUE(ScreenShows(corner, kIdle));
        page.Call("IPIPStart", 1, red, "", "", "");
        ASSERT_TRUE(ScreenShows(corner, kRed));
        page.Call("IDeletePIP", 1);
    });

    const std::string createOther = "other = createControl(480, 0, 480, 540)";
    const auto otherShowsRed = [&] { return ScreenShows(page.Screen("other").Centre(), kRed); };
    ExpectRoundsLeaveNothing("second control", kRounds, [&] {
        page.Eval(createOther + "; other.ICreatePanel(1, 1, true)");
        ASSERT_TRUE(ScreenShows(page.Screen("other").Centre(), kIdle));
        page.Eval("other.IStartView(" + Js(red) + ", 0)");
        ASSERT_TRUE(otherShowsRed());
        page.Eval("destroyControl(other); other = null");
    });

    page.Eval(createOther);
    ExpectRoundsLeaveNothing("replaced panel", kRounds, [&] {
        page.Eval("other.ICreatePanel(1, 1, true)");
        ASSERT_TRUE(ScreenShows(page.Screen("other").Centre(), kIdle));
        page.Eval("other.IStartView(" + Js(red) + ", 0)");
        ASSERT_TRUE(otherShowsRed());
    });
    page.Eval("destroyControl(other)");
}

// The new panel's renderer makes its context while the last panel's end on their own threads. A context given back
// after its window has gone would be lent to a new panel's window within twenty rounds; forty fit the case's time
// under emulation on a busy machine.
TEST_F(Renderers, EveryReplacedPanelShowsItsPicture)
{
    constexpr int kRounds = 40;
    const std::string red = cameras.Camera("red");
    const std::string blue = cameras.Camera("blue");
    for (int round = 0; round < kRounds; ++round) {
        page.Eval("control.ICreatePanel(1, 1, true); control.IStartView(" + Js(round % 2 ? red : blue) + ", 0)");
        ASSERT_TRUE(ScreenShows(page.Screen().Centre(), round % 2 ? kRed : kBlue)) << round;
        EXPECT_EQ(page.CallInt("IGetState", 0) & kCannotDraw, 0) << round;
    }
    EXPECT_EQ(page.Log().find("SetPixelFormat failed!"), std::string::npos);
    EXPECT_EQ(page.Log().find("pixel format not found"), std::string::npos);
}

// The decode budget holds eight decoders of 3840 x 2160. The views that it leaves without one say so, to the page and
// in their cells, and one takes its decoder as soon as another view frees room.
TEST(DecodeBudget, ViewsLeftWithoutADecoderTellThePageAndShowANotice)
{
    constexpr int kViews = 16;
    constexpr int kDecoders = 8;
    constexpr Rgb kNotice{255, 255, 255};
    const RtspServer server(
        RtspServer::Loop("/large", Clip("-f lavfi -i color=red:s=3840x2160:r=2:d=2 -c:v libx264 -g 2 -bf 0", "h264")));
    Page page;
    page.Call("ICreatePanel", kViews, kViews, true);
    for (int view = 0; view < kViews; ++view)
        page.Call("IStartView", server.Url("/large?idc=" + std::to_string(view)), view);

    const auto shows = [&](const Picture& screen, int view, Rgb colour) {
        return screen.At(page.Cell(view, 4).At(0.5, 0.2)).IsNear(colour, kColourTolerance);
    };
    const auto told = [&](int view) { return (page.CallInt("IGetState", view) & kAwaitsDecoder) != 0; };
    // Each view but a stopped one either shows its picture or is told and marked.
    const auto expectPlaying = [&](int playing, int stopped) {
        std::vector<int> refused;
        std::string broken;
        EXPECT_TRUE(ScreenShows([&](const Picture& screen) {
            refused.clear();
            for (int view = 0; view < kViews; ++view) {
                if (view == stopped || shows(screen, view, kRed))
                    continue;
                const int notice = screen.Count(kNotice, page.Cell(view, 4), 0);
                if (!told(view) || notice == 0) {
                    broken = "view " + std::to_string(view) + " shows no picture, with state " +
                             std::to_string(page.CallInt("IGetState", view)) + " and " + std::to_string(notice) +
                             " pixels of a notice";
                    return false;
                }
                refused.push_back(view);
            }
            broken = std::to_string(refused.size()) + " views told";
            return int(refused.size()) == kViews - playing - (stopped >= 0 ? 1 : 0);
        })) << broken;
        return refused;
    };

    const std::vector<int> refused = expectPlaying(kDecoders, -1);
    ASSERT_EQ(refused.size(), size_t(kViews - kDecoders));
    for (int view = 0; view < kViews; ++view)
        EXPECT_EQ((page.CallInt("IGetState", view) & kCannotDraw) != 0, false) << view;

    const int freed = refused.front() == 0 ? 1 : 0;
    page.Call("IStopView", freed);
    EXPECT_EQ(expectPlaying(kDecoders, freed).size(), size_t(kViews - kDecoders - 1));
}

namespace {

// How many hosts a case starts in turn: TALMORA_RUNS, or one.
int Runs()
{
    const char* runs = std::getenv("TALMORA_RUNS");
    return runs && std::atoi(runs) > 0 ? std::atoi(runs) : 1;
}

// The thread that the log names after `text`, or empty.
std::string ThreadAfter(const std::string& log, const std::string& text)
{
    const size_t at = log.find(text);
    if (at == std::string::npos)
        return {};
    const size_t start = at + text.size();
    return log.substr(start, log.find_first_not_of("0123456789", start) - start);
}

} // namespace

// The process's OpenGL starts on the page's thread before any view is drawn, so the first context, made on a show's
// thread, meets no popup that the page's thread moves: a dialog's end moves them all. Each new host chooses a file in
// a dialog and plays it at once.
TEST(FirstContext, StartsOnThePagesThreadAndAFileChosenInADialogPlaysAtOnceInANewHost)
{
    const TempFolder folder;
    const std::string file = folder.Path("red.kvr");
    WriteText(file, Frames(VideoPackets(ColourClip("red"))));
    for (int run = 0; run < Runs(); ++run) {
        Page page;
        const std::string pageThread = page.Eval("threadId()");
        page.Call("ICreatePanel", 1, 1, false);
        page.Choose(WinePath(file));
        page.Call("IPlayFile", 0, "filer://local/type=rec&format=kvr&filename=" + WinePath(file));
        ASSERT_TRUE(ScreenShows(page.Screen().Centre(), kRed)) << "run " << run;

        const std::string log = page.Log();
        const std::string started = "OpenGL started on thread ";
        const std::string firstContext = "first OpenGL context on thread ";
        EXPECT_EQ(ThreadAfter(log, started), pageThread) << "run " << run;
        EXPECT_NE(ThreadAfter(log, firstContext), pageThread) << "run " << run;
        EXPECT_LT(log.find(started), log.find(firstContext)) << "run " << run;
    }
}
