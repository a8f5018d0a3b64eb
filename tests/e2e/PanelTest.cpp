#include "e2e/Cameras.h"
#include "e2e/Page.h"
#include "support/Clip.h"
#include "support/Folders.h"
#include "support/HttpServer.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

using namespace test;
using testing::ElementsAre;

TEST(Panel, MethodsAreHarmlessWithoutAPanelAndTooManyViewsAreRefused)
{
    Page page;
    page.Eval(R"(control.ISetSplitNum(4); control.IPageDown(); control.IStartView("rtsp://127.0.0.1:9/", 0);
                 control.IStopView(-1); control.IStartListen(-1); control.ISetFullScreen(true); control.ISetIEScale(150))");
    EXPECT_EQ(page.CallInt("IGetSelectView"), -1);
    EXPECT_EQ(page.CallInt("IGetZoomView"), -1);
    EXPECT_EQ(page.CallInt("IGetPreviewStrategy", 0), -1);
    EXPECT_EQ(page.CallInt("IGetViewZoomState", -1), 0);
    EXPECT_EQ(page.Call("ISnapShot", 0, 2, 3), "");
    EXPECT_EQ(page.ResultOf("IStartView", nullptr, 0), kSOk);
    EXPECT_EQ(page.Eval("control.FillColor = 0x123456; control.FillColor"), std::to_string(0x123456));

    page.Call("ICreatePanel", 4, 257, true);
    EXPECT_EQ(page.CallInt("IGetSelectView"), -1);

    page.Call("ICreatePanel", 4, 4, true);
    EXPECT_EQ(page.CallInt("IGetPreviewStrategy", 0), -7);
    EXPECT_EQ(page.CallInt("IGetPreviewStrategy", 4), -5);
    page.Call("ISetSelectView", 3);
    page.Call("ICreatePanel", 4, 1000, true);
    EXPECT_EQ(page.CallInt("IGetSelectView"), 3);
    page.Call("ISetSelectView", 4);
    EXPECT_EQ(page.CallInt("IGetSelectView"), 0);
}

TEST(Panel, TakesItsColoursAndFollowsTheControlsSizeAndFullScreen)
{
    constexpr Rgb kBackground{0, 0, 200};
    constexpr Rgb kHostWindow{255, 255, 255};
    Page page;
    page.Eval("resize(1000, 600)");
    page.Call("ICreatePanel", 4, 4, true);
    page.Call("ISetColor", "RGB(0,0,200)", "RGB(0,0,0)", "RGB(255,0,0)");
    const Area whole = page.Screen();
    EXPECT_EQ(whole.width, 1000);
    EXPECT_TRUE(ScreenShows(whole.At(0.98, 0.98), kBackground));

    page.Call("ISetSize", 400, 300);
    EXPECT_EQ(page.Screen().width, 400);
    EXPECT_TRUE(ScreenShows(whole.At(0.98, 0.98), kHostWindow));
    EXPECT_TRUE(ScreenShows(page.Cell(3, 2).Centre(), kBackground));

    Mouse::Click(page.Cell(3, 2).Centre());
    page.Call("ISetFullScreen", true);
    EXPECT_TRUE(ScreenShows(whole.At(0.98, 0.98), kBackground));
    page.Call("ISetFullScreen", false);
    EXPECT_TRUE(ScreenShows(whole.At(0.98, 0.98), kHostWindow));
}

// A page cannot take the whole screen to show what it likes: only the user's own click or key in the control starts
// full screen, once for each, and the control then says how to leave it.
TEST(Panel, FullScreenStartsOnlyOnTheUsersInputAndSaysHowToLeave)
{
    constexpr Rgb kBackground{0, 0, 200};
    constexpr Rgb kHostWindow{255, 255, 255};
    constexpr Rgb kNotice{32, 32, 32};
    constexpr std::chrono::milliseconds kNoticeShownFor{3000};
    const Area screen{0, 0, 1280, 800};
    const Area notice{(screen.width - 560) / 2, 24, 560, 64};
    const ColourCameras cameras;
    Page page;
    page.Eval("resize(800, 600)");
    page.Call("ICreatePanel", 4, 4, true);
    page.Call("ISetColor", "RGB(0,0,200)", "RGB(0,0,0)", "RGB(255,0,0)");
    const Point outside = page.Screen().At(0.98, 0.98);
    page.Call("ISetSize", 400, 300);
    page.Call("IStartView", cameras.Camera("lime"), 1);
    ASSERT_TRUE(ScreenShows(page.Cell(1, 2).Centre(), kLime));
    const auto windowed = [&] {
        const Picture shot = Screenshot();
        return shot.Count(kBackground, {outside.x - 5, outside.y - 5, 10, 10}) == 0 &&
               shot.Count(kNotice, notice, 4) == 0;
    };
    // A busy machine may show the last full screen's pixels for a moment after it ended.
    const auto refused = [&](const char* when) {
        EXPECT_TRUE(WaitFor(windowed)) << when << ", before the call";
        EXPECT_EQ(page.ResultOf("ISetFullScreen", true), kSFalse) << when;
        EXPECT_TRUE(Stays(windowed)) << when;
    };
    refused("without input");

    Mouse::Click(page.Cell(0, 2).Centre());
    const auto shownAt = std::chrono::steady_clock::now();
    EXPECT_EQ(page.ResultOf("ISetFullScreen", true), kSOk);
    EXPECT_TRUE(ScreenShows(outside, kBackground));
    // Judged while the notice is up: what is left on the screen once it has gone proves nothing.
    const auto noticeLeft = std::chrono::duration_cast<std::chrono::milliseconds>(shownAt + kNoticeShownFor -
                                                                                  std::chrono::steady_clock::now());
    EXPECT_TRUE(ScreenShows(
        [&](const Picture& shot) {
            return shot.Count(kNotice, notice, 4) > notice.width * notice.height / 2 &&
                   shot.Count(kHostWindow, notice) > 200 &&
                   shot.Count(kLime, {notice.At(0.9, 1.5).x, notice.At(0.9, 1.5).y, 4, 4}) > 0;
        },
        noticeLeft))
        << "the notice, in white on dark grey over the picture";
    Screenshot().SavePng(SourcePath("build/screenshots/full-screen-notice.png"));
    EXPECT_TRUE(ScreenShows(notice.At(0.25, 0.5), kBackground)) << "gone after a while";
    EXPECT_GE(std::chrono::steady_clock::now() - shownAt, kNoticeShownFor);

    page.Call("ISetFullScreen", false);
    refused("one click starts it once");

    Mouse::Click(page.Cell(1, 2).Centre());
    page.Call("ISetFullScreen", true);
    ASSERT_TRUE(ScreenShows(outside, kBackground));
    Keyboard::Press("Escape");
    EXPECT_TRUE(ScreenShows(outside, kHostWindow));
    for (int call = 0; call < 6; ++call) {
        refused("after Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

TEST(Panel, TakesEverySizeThatAWindowCanHaveAndRefusesLargerOnes)
{
    constexpr Rgb kBackground{0, 0, 200};
    Page page;
    page.Call("ICreatePanel", 4, 4, true);
    page.Call("ISetColor", "RGB(0,0,200)", "RGB(0,0,0)", "RGB(255,0,0)");
    page.Call("ISetSize", 400, 300);
    for (const double side : {32768.0, 40000.0, 100000.0, 4294967295.0}) {
        EXPECT_EQ(page.ResultOf("ISetSize", side, 300), kSFalse) << side;
        EXPECT_EQ(page.ResultOf("ISetSize", 400, side), kSFalse) << side;
    }
    EXPECT_EQ(page.Screen().width, 400);
    EXPECT_EQ(page.ResultOf("ISetSize", 32767, 32767), kSOk);
    EXPECT_EQ(page.Screen().width, 32767);
    EXPECT_EQ(page.ResultOf("ISetSize", 0, 0), kSOk);
    EXPECT_EQ(page.ResultOf("ISetSize", 400, 300), kSOk);
    EXPECT_TRUE(ScreenShows(page.Cell(3, 2).Centre(), kBackground));
}

// A cover in the top left quarter of view 0, which is the top left quarter of the panel.
TEST(Panel, FullScreenShowsTheOverlaysEachTime)
{
    const ColourCameras cameras;
    Page page;
    page.Eval("resize(800, 600)");
    page.Call("ICreatePanel", 4, 4, true);
    page.Call("IStartView", cameras.Camera("blue"), 0);
    ASSERT_TRUE(ScreenShows(page.Cell(0, 2).At(0.75, 0.75), kBlue));
    page.Eval("control.IStartDraw(0, 3); control.IDrawAreaCover(0, -1, 1, '{{0,0,4096,4096}}');"
              "control.IEnableDbclickFullscreen(1)");
    ASSERT_TRUE(ScreenShows(page.Cell(0, 2).At(0.25, 0.25), kYellow));

    const Area screen{0, 0, 1280, 800};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        if (round % 2) {
            Mouse::Click(page.Cell(0, 2).At(0.75, 0.75));
            page.Call("ISetFullScreen", true);
        } else {
            Mouse::DoubleClick(page.Cell(0, 2).At(0.75, 0.75));
        }
        EXPECT_TRUE(ScreenShows(screen.At(0.375, 0.375), kBlue));
        EXPECT_TRUE(ScreenShows(screen.At(0.125, 0.125), kYellow));
        page.Call("ISetFullScreen", false);
        EXPECT_TRUE(ScreenShows(page.Cell(0, 2).At(0.25, 0.25), kYellow));
    }
}

// Mode 3 gives the cell the picture's shape, inside its own pane, and only while it lasts.
TEST(Panel, ThePanoramicFitStaysInItsPaneAndEndsWithTheModeOrTheStream)
{
    constexpr Rgb kBorder{0, 0, 0};
    const RtspServer cameras(
        RtspServer::Loop("/wide", Clip("-f lavfi -i color=red:s=480x96:r=25:d=1 -c:v libx264 -g 10 -bf 0", "h264")) +
        ColourStream("/blue", "blue"));
    Page page;
    page.Eval("resize(800, 600)");
    page.Call("ICreatePanel", 4, 4, true);
    page.Call("ISetColor", "RGB(0,0,200)", "RGB(0,0,0)", "RGB(0,0,0)");
    page.Call("IStartView", cameras.Url("/blue"), 1);
    const Area first = page.Cell(0, 2);
    const Area second = page.Cell(1, 2);
    const auto playWide = [&] {
        page.Call("IStartView", cameras.Url("/wide"), 0);
        page.Call("ISetDisplayScale", 0, 3, 0);
        // What the cell leaves of its pane is the panel's, in its border colour, also once the panel paints again.
        EXPECT_TRUE(ScreenShows(first.At(0.5, 0.2), kBorder));
        EXPECT_TRUE(ScreenShows(first.Centre(), kRed));
        page.Call("ISetColor", "RGB(0,0,200)", "RGB(0,0,0)", "RGB(0,0,0)");
        EXPECT_TRUE(ScreenShows(first.At(0.5, 0.2), kBorder));
        EXPECT_TRUE(ScreenShows(second.At(0.5, 0.9), kBlue));
        EXPECT_TRUE(ScreenShows(second.At(0.1, 0.5), kBlue));
    };

    // Half as wide as high, the picture reaches from the top of the pane to its bottom.
    playWide();
    page.Call("ISetDisplayScale", 0, 1, 0.5);
    EXPECT_TRUE(ScreenShows(first.At(0.5, 0.2), kRed));
    EXPECT_TRUE(ScreenShows(first.At(0.1, 0.5), {0, 0, 0}));

    playWide();
    page.Call("IStopView", 0);
    page.Call("IStartView", cameras.Url("/blue"), 0);
    EXPECT_TRUE(ScreenShows(first.At(0.5, 0.2), kBlue));
}

TEST(Panel, ClicksAreToldToThePage)
{
    Page page;
    page.Call("ICreatePanel", 4, 4, true);
    ASSERT_TRUE(page.Fires("IGetViewInfo(0)"));
    page.ClearEvents();

    // A right click selects too, but is told only once the page has asked for that.
    Mouse::Click(page.Cell(1, 2).Centre(), Mouse::Right);
    ASSERT_TRUE(page.Becomes("control.IGetSelectView()", "1"));
    Mouse::Click(page.Cell(2, 2).Centre());
    ASSERT_TRUE(page.Fires("ILButtonUp"));
    EXPECT_THAT(page.Events(), ElementsAre("IGetViewInfo(2)", "ILButtonUp()"));

    page.Call("IRightClickStopAllView", 1);
    Mouse::Click(page.Cell(1, 2).Centre(), Mouse::Right);
    EXPECT_TRUE(page.Fires("IRightClick()"));
}

TEST(Panel, PrivateMessagesBecomeEventsWithTheirArgumentsInOrder)
{
    Page page;
    page.Eval(R"(sendMessage(control, 0x1789); sendMessage(control, 0x178A, 900, 300);
                 sendMessage(control, 0x178B, "1.0", "2.0"); sendMessage(control, 0x178C, -3);
                 sendMessage(control, 0x178D, 40); sendMessage(control, 0x1790, 0, 4102);
                 sendMessage(control, 0x1792, 200, 1); sendMessage(control, 0x1798); sendMessage(control, 0x1799))");
    EXPECT_THAT(page.Events(), ElementsAre("IDiskFullEvent()", "IDownloadEvent(900,300)", "IGetNewVer(1.0,2.0)",
                                           "IOnlineUpgradeDownloadRet(-3)", "IOnlineUpgradeRate(40)",
                                           "ConnectState(4102)", "IExchangeView(200:1)"));
}

// The files of a native folder, below it, in order; none when it is not there.
std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> names;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                names.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// The logo is fetched on a worker into the site's own folder of pictures; the install folder takes nothing.
TEST(Panel, TheLogoComesOnlyFromAPictureOnTheWebAndStaysInItsFolder)
{
    constexpr Rgb kLogo{255, 0, 255};
    constexpr Rgb kBackground{0x31, 0x31, 0x31};
    const TempFolder site;
    for (const char* name : {"logo.png", "logo.dll"})
        std::filesystem::copy_file(Clip("-f lavfi -i color=magenta:s=64x64 -frames:v 1", "png"), site.Path(name));
    const HttpServer server(site.Path());
    const Installation installation;
    Page page(installation.Path());
    page.Call("ICreatePanel", 4, 4, true);
    const std::string pictures = NativePath(page.Call("IGetPath", 3));

    EXPECT_EQ(page.ResultOf("ISetVideolostLogo", server.Url("/logo.dll"), "C1"), kSFalse);
    EXPECT_EQ(page.ResultOf("ISetVideolostLogo", "file:///" + WinePath(site.Path("logo.png")), "C2"), kSFalse);
    EXPECT_EQ(page.ResultOf("ISetVideolostLogo", server.Url("/logo.png"), "C3\\below"), kSFalse);
    page.Call("ISetVideolostLogo", "http://127.0.0.1:1/unreachable.png", "C5");
    EXPECT_TRUE(WaitFor([&] { return page.ResultOf("ISetVideolostLogo", server.Url("/logo.png"), "C4") == kSOk; }));
    EXPECT_TRUE(ScreenShows(page.Cell(1, 2).Centre(), kLogo));
    EXPECT_THAT(FilesBelow(pictures), ElementsAre("C4-logo.png"));
    EXPECT_THAT(installation.Files(), ElementsAre("Talmora.dll", "kxhost.exe"));

    page.Call("IShowVideolostLogo", 1, 0);
    EXPECT_TRUE(ScreenShows(page.Cell(1, 2).Centre(), kBackground));
    EXPECT_TRUE(ScreenShows(page.Cell(2, 2).Centre(), kLogo));
    page.Call("IShowVideolostLogo", -1, 1);
    EXPECT_TRUE(ScreenShows(page.Cell(1, 2).Centre(), kLogo));
}

// A logo that is too large or too slow is refused on the worker, the page's call returns at once, and an installed
// logo is used as it is, never fetched over.
TEST(Panel, ALogoTooLargeOrTooSlowIsRefusedAndAnInstalledOneIsNeverReplaced)
{
    // A call that waited for the fetch would hold the page for seconds: until the control gives up on the slow server,
    // or until the endless picture has grown too large. A busy machine stretches the call's own work to less than this.
    constexpr int kAtOnceMs = 1000;
    const TempFolder site;
    std::filesystem::copy_file(Clip("-f lavfi -i color=lime:s=64x64 -frames:v 1", "png"), site.Path("other.png"));
    const HttpServer server(site.Path());
    const Installation installation;
    std::filesystem::create_directory(installation.Path("Shipped"));
    const std::string installed = installation.Path("Shipped/logo.png");
    std::filesystem::copy_file(Clip("-f lavfi -i color=magenta:s=64x64 -frames:v 1", "png"), installed);
    const auto installedSize = std::filesystem::file_size(installed);
    Page page(installation.Path());
    page.Call("ICreatePanel", 4, 4, true);
    const std::string pictures = NativePath(page.Call("IGetPath", 3));

    // Starts a fetch as soon as the last one has ended, and gives how long the call took.
    const auto startMs = [&](const std::string& url, const std::string& customer) {
        int ms = -1;
        EXPECT_TRUE(WaitFor([&] {
            const std::string answer =
                page.Eval("var start = new Date().getTime(); var r = resultOf(control, 'ISetVideolostLogo', " +
                          Js(url) + ", " + Js(customer) + "); r + ' ' + (new Date().getTime() - start)");
            ms = std::stoi(answer.substr(answer.find(' ') + 1));
            return answer.starts_with("0 ");
        }));
        return ms;
    };
    for (const char* path : {"/gigabyte.png", "/endless.png", "/slow.png"}) {
        SCOPED_TRACE(path);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_LT(startMs(server.Url(path), "Big"), kAtOnceMs);
        startMs(server.Url("/none.png"), "Big");
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
        EXPECT_THAT(FilesBelow(pictures), testing::Not(testing::Contains(testing::HasSubstr("Big-"))));
    }
    EXPECT_THAT(page.Log(), testing::HasSubstr("is refused: it is larger than"));
    EXPECT_THAT(page.Log(), testing::HasSubstr("is refused: it did not come in time"));

    EXPECT_LT(startMs(server.Url("/other.png"), "Shipped"), kAtOnceMs);
    EXPECT_TRUE(ScreenShows(page.Cell(1, 2).Centre(), Rgb{255, 0, 255}));
    EXPECT_THAT(server.Requests(), testing::Not(testing::HasSubstr("other.png")));
    EXPECT_EQ(std::filesystem::file_size(installed), installedSize);
    EXPECT_THAT(FilesBelow(pictures), testing::Not(testing::Contains(testing::HasSubstr("Shipped"))));
    EXPECT_THAT(FilesBelow(installation.Path()), ElementsAre("Shipped/logo.png", "Talmora.dll", "kxhost.exe"));
}

// Every view reads the file, but one copy of the picture serves them all, and none is made of a picture that no
// screen needs.
TEST(Panel, ALogoIsDecodedOnceForAllViewsAndNotAtAllWhenItIsLargerThanAScreenNeeds)
{
    constexpr int kViews = 16;
    // Decoding the huge picture would take seconds; a busy machine stretches reading its size to less than this.
    constexpr int kWithinMs = 1000;
    constexpr size_t kMegabyte = 1 << 20;
    constexpr int kSide = 4000;
    constexpr size_t kDecoded = size_t(kSide) * kSide * 4;
    constexpr Rgb kLogo{0, 255, 0};
    const Installation installation;
    for (const auto& [customer, picture] :
         {std::pair("Huge", FlatPng(20000, 20000, "ff00ff")), std::pair("Large", FlatPng(kSide, kSide, "00ff00"))}) {
        std::filesystem::create_directory(installation.Path(customer));
        std::filesystem::copy_file(picture, installation.Path(customer + std::string("/logo.png")));
    }
    Page page(installation.Path());
    // The file is there, so nothing is downloaded.
    const auto setLogo = [&](const char* customer) {
        page.Call("ICreatePanel", 4, kViews, true);
        page.PeakMemoryGrowth();
        const int ms = std::stoi(page.Eval("var start = new Date().getTime(); control.ISetVideolostLogo(" +
                                           Js("http://127.0.0.1:1/logo.png") + ", " + Js(customer) +
                                           "); new Date().getTime() - start"));
        const size_t held = page.PeakMemoryGrowth();
        std::cout << customer << ": " << ms << " ms, at most " << held / kMegabyte << " MB more held\n";
        return std::pair(ms, held);
    };

    const auto [hugeMs, hugeHeld] = setLogo("Huge");
    EXPECT_LT(hugeMs, kWithinMs);
    EXPECT_LT(hugeHeld, 50 * kMegabyte);
    EXPECT_TRUE(ScreenShows(page.Cell(kViews - 1, 4).Centre(), kIdle));

    const size_t largeHeld = setLogo("Large").second;
    EXPECT_LT(largeHeld, 3 * kDecoded);
    EXPECT_TRUE(ScreenShows(page.Cell(0, 4).Centre(), kLogo));
    EXPECT_TRUE(ScreenShows(page.Cell(kViews - 1, 4).Centre(), kLogo));
}
