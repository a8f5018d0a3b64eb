#include "e2e/Cameras.h"
#include "e2e/Page.h"

using namespace test;

namespace {

class Lifetime : public testing::Test {
protected:
    // Takes the count of threads while no control exists.
    Lifetime() { page.Eval("destroyControl(); destroyWindow(); var idleThreads = threadCount(), left, right"); }

    void PlayInTwoControls()
    {
        page.Eval(R"(left = createControl(0, 0, 480, 540); left.ICreatePanel(1, 1, true);
                     right = createControl(480, 0, 480, 540); right.ICreatePanel(4, 4, true))");
        page.Eval("left.IStartView(" + Js(cameras.Camera("red")) + ", 0)");
        page.Eval("right.IStartView(" + Js(cameras.Camera("red")) + ", 0)");
        page.Eval("right.IStartView(" + Js(cameras.Camera("blue")) + ", 3)");
        EXPECT_TRUE(ScreenShows(page.Screen("left").Centre(), kRed));
        EXPECT_TRUE(ScreenShows(page.Screen("right").At(0.75, 0.75), kBlue));
    }

    void DestroyControls() { page.Eval("destroyControl(left); destroyControl(right); left = right = null"); }

    void ExpectNothingLeft()
    {
        EXPECT_EQ(page.Eval("canUnloadNow()"), "true");
        EXPECT_TRUE(page.Becomes("threadCount() - idleThreads", "0"));
        EXPECT_EQ(page.Eval("socketCount()"), "0");
        EXPECT_TRUE(WaitFor([&] { return cameras.SessionsClosed() == cameras.SessionsOpened(); }));
    }

    void PlayAndEnd()
    {
        PlayInTwoControls();
        DestroyControls();
        page.Eval("destroyWindow()");
        ExpectNothingLeft();
    }

    struct Handles {
        int count;
        std::string kinds;
    };

    Handles HandlesHeld() { return {std::stoi(page.Eval("handleCount()")), page.Eval("handleKinds()")}; }

    bool ComesDownTo(const Handles& held, std::chrono::milliseconds patience)
    {
        return WaitFor([&] { return HandlesHeld().count <= held.count; }, patience);
    }

    // The process keeps a few handles from the first use of OpenGL, sound and sockets, and the system's own threads
    // make some of them late: such a handle may first show after any later round, but only once. A handle that a
    // control keeps is kept again in every round.
    void ExpectLaterRoundsKeepNoHandle()
    {
        const Handles first = HandlesHeld();
        PlayAndEnd();
        if (ComesDownTo(first, kRoundsHandlesGoBack))
            return;
        const Handles second = HandlesHeld();
        PlayAndEnd();
        EXPECT_TRUE(ComesDownTo(second, kPatience))
            << "after one round: " << first.kinds << "\nafter two: " << second.kinds
            << "\nafter three: " << HandlesHeld().kinds;
    }

    // How long a released control may take, on a busy machine, to give back what goes late, such as the handle of a
    // thread that is still ending.
    static constexpr std::chrono::milliseconds kRoundsHandlesGoBack = 10s;

    ColourCameras cameras;
    Page page;
};

} // namespace

TEST_F(Lifetime, ControlsAndThenTheirWindowGoInMidStream)
{
    PlayInTwoControls();
    EXPECT_NE(page.Eval("socketCount()"), "0");

    // The stream that both share goes on for the one that is left.
    page.Eval("destroyControl(left); left = createControl(0, 0, 10, 10)");
    EXPECT_TRUE(page.Becomes("right.IGetBitrate(0) > 0"));
    EXPECT_EQ(cameras.SessionsClosed(), 0);

    DestroyControls();
    EXPECT_EQ(page.Eval("canUnloadNow()"), "false") << "the window is still hooked";
    page.Eval("destroyWindow()");
    ExpectNothingLeft();
    ExpectLaterRoundsKeepNoHandle();
}

TEST_F(Lifetime, TheWindowGoesFirstAndTakesTheControlsWithIt)
{
    PlayInTwoControls();
    page.Eval("destroyWindow(); left.IStartView('rtsp://127.0.0.1:9/', 0); left.ICreatePanel(1, 1, true)");
    EXPECT_EQ(page.Eval("left.IGetSelectView()"), "-1");
    EXPECT_EQ(page.Eval("canUnloadNow()"), "false") << "the page still holds the controls";
    DestroyControls();
    ExpectNothingLeft();
}

TEST_F(Lifetime, APageMayDestroyItsControlInsideAnEvent)
{
    PlayInTwoControls();
    page.Eval(R"(right.IRightClickStopAllView(1);
                 on("IRightClick", function () { destroyControl(right); right = null; }, right))");
    Mouse::Click(page.Screen("right").At(0.75, 0.75), Mouse::Right);
    ASSERT_TRUE(page.Becomes("right === null"));
    page.Eval("destroyControl(left); left = null; destroyWindow()");
    ExpectNothingLeft();
}

TEST_F(Lifetime, AKeptCoreRunsOnAndARequestedStopWaitsForTheControls)
{
    PlayInTwoControls();
    page.Eval("left.IInvalidateCore(1)");
    DestroyControls();
    page.Eval("destroyWindow()");
    EXPECT_EQ(page.Eval("canUnloadNow() + ' ' + (threadCount() > idleThreads)"), "false true");

    PlayInTwoControls();
    page.Eval("left.ICoreInvalidate(); left.IStartView(" + Js(cameras.Camera("lime")) + ", 0)");
    EXPECT_TRUE(ScreenShows(page.Screen("left").Centre(), kLime));
    DestroyControls();
    EXPECT_TRUE(page.Becomes("threadCount() - idleThreads", "0"));
    page.Eval("destroyWindow()");
    ExpectNothingLeft();
}

TEST_F(Lifetime, ASiteKeepsTheCoreRunningWhateverAnotherSiteAsks)
{
    page.Eval(R"(left = createControl(0, 0, 480, 540, '', 'https://nvr.example/', 'moniker');
                 right = createControl(480, 0, 480, 540, '', 'http://attacker.example:8080/', 'services');
                 left.IInvalidateCore(1); right.IInvalidateCore(0); right.ICoreInvalidate())");
    DestroyControls();
    page.Eval("destroyWindow()");
    EXPECT_EQ(page.Eval("canUnloadNow() + ' ' + (threadCount() > idleThreads)"), "false true");

    page.Eval("left = createControl(0, 0, 480, 540, '', 'https://nvr.example/', 'moniker'); left.ICoreInvalidate()");
    page.Eval("destroyControl(left); left = null; destroyWindow()");
    ExpectNothingLeft();
}
