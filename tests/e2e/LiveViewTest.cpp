#include "e2e/Cameras.h"
#include "e2e/Page.h"
#include "simdevice/Device.h"

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

constexpr int kSnapFolder = 2;
constexpr int kJpeg = 3;
constexpr int kBitmap = 35;
constexpr int kPlayingFlag = 0x10;

class LiveView : public testing::Test {
protected:
    void StartFour(int count = 4)
    {
        page.Call("ICreatePanel", 4, count, true);
        int view = 0;
        for (const char* colour : {"red", "lime", "blue", "yellow"})
            page.Call("IStartView", cameras.Camera(colour), view++);
    }

    // The colours of the four quarters of the control, in reading order.
    testing::AssertionResult Shows(std::array<Rgb, 4> colours)
    {
        const Area whole = page.Screen();
        return ScreenShows([&](const Picture& screen) {
            for (int quarter = 0; quarter < 4; ++quarter) {
                const Point centre = whole.At(quarter % 2 * 0.5 + 0.25, quarter / 2 * 0.5 + 0.25);
                if (!screen.At(centre).IsNear(colours[quarter], kColourTolerance))
                    return false;
            }
            return true;
        });
    }

    testing::AssertionResult Fills(Rgb colour) { return Shows({colour, colour, colour, colour}); }
    Point CentreOf(int place) { return page.Cell(place, 2).Centre(); }

    ColourCameras cameras;
    Page page;
};

} // namespace

TEST_F(LiveView, PicturesFollowSplitsAndPages)
{
    StartFour();
    ASSERT_TRUE(Shows({kRed, kLime, kBlue, kYellow}));

    page.Call("ISetSplitNum", 1);
    EXPECT_TRUE(Fills(kRed));
    page.Eval("control.IPageDown(); control.IPageDown()");
    EXPECT_TRUE(Fills(kBlue));
    EXPECT_EQ(page.CallInt("IGetSelectView"), 2);
    page.Call("IPageUp");
    EXPECT_TRUE(Fills(kLime));

    page.Call("ISetSplitNum", 4);
    EXPECT_TRUE(Shows({kRed, kLime, kBlue, kYellow}));
    page.Eval("resize(640, 400)");
    EXPECT_TRUE(Shows({kRed, kLime, kBlue, kYellow}));
    EXPECT_THAT(page.Log(), HasSubstr("> url = rtsp://"));
}

TEST_F(LiveView, AfterADragExchangeAViewNumberMeansThePictureNowInItsPlace)
{
    StartFour();
    page.Call("IEnableExchangeView", 1);
    ASSERT_TRUE(Shows({kRed, kLime, kBlue, kYellow}));
    page.ClearEvents();

    Mouse::Drag(CentreOf(0), CentreOf(3));
    ASSERT_TRUE(page.Fires("IExchangeView"));
    EXPECT_THAT(page.Events("IExchangeView"), ElementsAre("IExchangeView(0:3)"));
    EXPECT_EQ(page.Events().front(), "IGetViewInfo(0)");
    EXPECT_TRUE(Shows({kYellow, kLime, kBlue, kRed}));

    page.Call("IStopView", 0);
    EXPECT_TRUE(Shows({kIdle, kLime, kBlue, kRed}));
    EXPECT_TRUE(WaitFor([&] { return cameras.SessionsClosed() == 1; }));

    page.Call("IRightClickStopAllView", 1);
    Mouse::Click(CentreOf(1), Mouse::Right);
    EXPECT_TRUE(Fills(kIdle));
    EXPECT_TRUE(WaitFor([&] { return cameras.SessionsClosed() == 4; }));
}

TEST_F(LiveView, DoubleClicksAndSplitsSwitchBetweenMainAndSubStream)
{
    const std::string main = cameras.Camera("red", "idc=7&ids=1");
    const std::string sub = cameras.Camera("blue", "idc=7&ids=2");
    page.Call("ICreatePanel", 4, 4, true);
    page.Call("ISetAllUrl", 0, main + "," + sub);
    page.Call("ISetSplitStreamType", 1, 1);
    page.Call("ISetPreviewMode", 1);
    page.Call("IStartView", sub, 0);
    ASSERT_TRUE(Shows({kBlue, kIdle, kIdle, kIdle}));

    Mouse::DoubleClick(CentreOf(0));
    EXPECT_TRUE(Fills(kRed));
    EXPECT_EQ(page.CallInt("IGetViewZoomState", 0), 1);
    Mouse::DoubleClick(CentreOf(3));
    EXPECT_TRUE(Shows({kBlue, kIdle, kIdle, kIdle}));
    EXPECT_EQ(page.CallInt("IGetViewZoomState", 0), 0);

    page.Call("ISetSplitNum", 1);
    EXPECT_TRUE(Fills(kRed));
    EXPECT_THAT(page.Events("IViewStreamType"),
                ElementsAre("IViewStreamType(0:7:1)", "IViewStreamType(0:7:2)", "IViewStreamType(0:7:1)"));
    EXPECT_THAT(page.Log(), testing::AllOf(HasSubstr("dbclick url = rtsp://"), HasSubstr("win changed url = rtsp://")));
}

TEST_F(LiveView, AStreamAtHalfItsDeclaredRateIsReported)
{
    const sim::Device device(
        sim::Options{.livePace = sim::Pace::HalfSpeed}.Serve(1, sim::LoadClip(ColourClip("red"), 160, 96)));
    const std::string url = device.Url("/mode=real&idc=1&ids=1");
    page.Call("ICreatePanel", 4, 4, true);
    page.Call("IStartView", url, 2);
    page.Call("ISetCheckNetwork", 2, 2000, 85);
    // The same stream in a view that is content with much less.
    page.Call("IStartView", url, 1);
    page.Call("ISetCheckNetwork", 1, 2000, 2);

    EXPECT_TRUE(page.Fires("INetworkBad(2)"));
    EXPECT_THAT(page.Events("INetworkBad(1)"), IsEmpty());
    EXPECT_TRUE(Shows({kIdle, kRed, kRed, kIdle}));
    page.Call("IStopView", -1);
}

TEST_F(LiveView, ViewsBeyondTheTablesStopAloneAndWithAll)
{
    const auto isPlaying = [&](int view) { return (page.CallInt("IGetState", view) & kPlayingFlag) != 0; };
    page.Call("ICreatePanel", 1, 132, true);
    for (int view : {0, 130, 131})
        page.Call("IStartView", cameras.Camera("red"), view);

    page.Call("IStopView", 130);
    EXPECT_THAT((std::array{isPlaying(0), isPlaying(130), isPlaying(131)}), ElementsAre(true, false, true));
    page.Call("IStopView", 200);
    EXPECT_THAT((std::array{isPlaying(0), isPlaying(131)}), ElementsAre(false, false));
}

TEST_F(LiveView, APlayingViewTellsItsStateAndGivesSnapshots)
{
    StartFour();
    ASSERT_TRUE(Shows({kRed, kLime, kBlue, kYellow}));
    EXPECT_TRUE(page.Becomes("control.IGetBitrate(1) > 0"));

    EXPECT_EQ(page.CallInt("IGetPreviewStrategy", 1), 1);
    EXPECT_EQ(page.CallInt("ISetPreviewStrategy", 1, 1), 0);
    EXPECT_EQ(page.CallInt("ISetPreviewStrategy", 1, 3), 1);
    EXPECT_EQ(page.CallInt("IGetPreviewStrategy", 1), 3);

    for (int format : {kJpeg, kBitmap}) {
        const std::string path = page.Call("ISnapShot", 2, kSnapFolder, format);
        ASSERT_THAT(path, HasSubstr(R"(\AppData\LocalLow\Talmora\SnapPath\)"));
        EXPECT_TRUE(Picture::Load(NativePath(path)).At({80, 48}).IsNear(kBlue, kColourTolerance));
    }
    EXPECT_EQ(page.Call("ISnapShot", 2, kSnapFolder, 2), "");
}

TEST_F(LiveView, PlaysInAContainerThatWeDidNotWrite)
{
    page.Eval(R"(destroyControl(); record(createControl(100, 50, 400, 300, "atl")))");
    StartFour();
    EXPECT_EQ(page.Screen().width, 400);
    EXPECT_TRUE(Shows({kRed, kLime, kBlue, kYellow}));

    page.Eval("moveControl(control, 0, 0, 800, 500)");
    EXPECT_EQ(page.Screen().width, 800);
    EXPECT_TRUE(Shows({kRed, kLime, kBlue, kYellow}));
    Mouse::Click(CentreOf(3));
    EXPECT_TRUE(page.Fires("IGetViewInfo(3)"));

    page.Eval("destroyControl(); destroyWindow()");
    EXPECT_EQ(page.Eval("canUnloadNow()"), "true");
}
