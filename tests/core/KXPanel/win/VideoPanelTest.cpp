/*
 * Drives a whole panel with mouse and keyboard input and judges it by the screen's pixels, the
 * events it reports and the messages it posts to its parent. Input may be handled later than it is
 * sent, so the tests wait for an outcome before they go on. Reports and Posts use up their list as
 * far as the item found, which makes the order of these checks matter. PlayFour gives several
 * tests their start: red, lime, blue and white in cells 0 to 3, so that a pane's colour tells
 * which cell is there.
 */
#include "KXCore/player/MRVPlayer.h"
#include "KXMedia/KXShow.h"
#include "KXPanel/win/GdiPlus.h"
#include "KXShow/MRVVideoShow.h"
#include "PanelFixture.h"
#include "kxbase/KXThread.h"
#include "kxhost/GdiObjects.h"
#include "support/Clip.h"
#include "support/Folders.h"
#include "support/Geometry.h"
#include "support/Wait.h"

using test::Mouse;
using test::ScreenShows;

namespace {

constexpr test::Rgb kBlack{0, 0, 0}, kSelected{0, 255, 0}, kYellow{255, 255, 0};

// The four panes of the fixture's window, on the screen.
constexpr test::Area kPanes[] = {{102, 62, 300, 200}, {404, 62, 300, 200}, {102, 264, 300, 200}, {404, 264, 300, 200}};

// The panes leave borders of 2 pixels: 2 + 300 + 2 + 300 + 2 = 606. One pixel left of pane 1 is x
// = 403, past pane 0's last at 401, so it lies on pane 1's own frame.
test::Point FrameOf(test::Area pane)
{
    return {pane.x - 1, pane.y + 50};
}

test::Area Screen()
{
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool HasFlag(const IMRVPlayer* player, MRVPlayerFlag flag)
{
    uint32_t status = 0;
    player->GetStatus(status);
    return status & KX_Bit(flag);
}

// Named functions, as a lambda converts to no CALLBACK pointer in 32-bit builds.
BOOL CALLBACK AddOne(HWND, LPARAM sum)
{
    // The count after adding is above zero, so the callback returns true and the enumeration goes
    // on.
    return ++*reinterpret_cast<int*>(sum);
}

BOOL CALLBACK AddTree(HWND window, LPARAM total)
{
    EnumChildWindows(window, &AddOne, total);
    return AddOne(window, total);
}

int CountWindows()
{
    int count = 0;
    // This lists the thread's top-level windows, and AddTree adds what lies below each.
    EnumThreadWindows(GetCurrentThreadId(), &AddTree, reinterpret_cast<LPARAM>(&count));
    return count;
}

int DrawYellowSquare(void*, void*, KXEvent, void*, intptr_t param)
{
    const GdiObject<HBRUSH> brush(CreateSolidBrush(RGB(255, 255, 0)));
    // Covers 20 to 59 both ways, so tests look for yellow at 40, 40 from the cell's corner.
    FillRect(reinterpret_cast<const KXShowDrawInfo*>(param)->dc, {20, 20, 60, 60}, brush.get());
    return kOk;
}

class Strip final : public SidePanel {
public:
    bool Create(int x, int y, int width, int height, HWND parent) override
    {
        return CreateWindowOf({.className = L"Strip", .classBrush = BlackBrush(), .style = WS_CHILD | WS_VISIBLE},
                              {x, y, x + width, y + height}, parent);
    }
    // Full screen gives the strip a band of this height along the bottom and the panel the rest.
    int Thickness() const override { return 80; }
    bool IsHorizontal() const override { return true; }
    void Place(const KXRect& rect) override { MoveWindowRect(rect); }
    void SetColor(COLORREF, COLORREF) override {}
};

class VideoPanel : public PanelFixture {
protected:
    void PlayFour(int count = 4)
    {
        Open(count, 4);
        int number = 0;
        for (const char* colour : {"red", "lime", "blue", "white"})
            Play(number++, colour);
        // A failed ASSERT returns from this helper alone, and the calling test runs on.
        ASSERT_TRUE(PanesShow({kRed, kLime, kBlue, kWhite}));
    }

    static testing::AssertionResult PanesShow(std::array<test::Rgb, 4> colours)
    {
        // Every pixel counts, 300 * 200 = 60000 a pane, so a wrong edge or a leftover line fails.
        return ScreenShows([&](const test::Picture& screen) {
            return std::equal(colours.begin(), colours.end(), kPanes, [&](test::Rgb colour, test::Area pane) {
                return screen.Count(colour, pane) == pane.width * pane.height;
            });
        });
    }

    static testing::AssertionResult Fills(test::Area area, test::Rgb colour)
    {
        return ScreenShows(
            [&](const test::Picture& screen) { return screen.Count(colour, area) == area.width * area.height; });
    }

    std::vector<int> Sounding() const
    {
        std::vector<int> numbers;
        for (int number = 0; number < panel->GetViewCount(); ++number) {
            if (HasFlag(panel->GetPlayer(number), kPlayerSound))
                numbers.push_back(number);
        }
        return numbers;
    }
};

} // namespace

TEST_F(VideoPanel, AClickSelectsACellAndTheSoundFollows)
{
    PlayFour();
    // Two cells have their sound on, so that the click on one must also silence the other.
    panel->GetView(1)->SetSound(true);
    panel->GetView(2)->SetSound(true);
    EXPECT_TRUE(ScreenShows(FrameOf(kPanes[0]), kSelected, 0));

    Mouse::Click(kPanes[1].Centre());
    EXPECT_TRUE(Reports({PanelEvent::Selected, 1, kLeftButton}));
    EXPECT_TRUE(Reports({PanelEvent::ButtonUp, 1}));
    EXPECT_TRUE(Posts({6036}));
    EXPECT_TRUE(ScreenShows(FrameOf(kPanes[1]), kSelected, 0));
    EXPECT_TRUE(ScreenShows(FrameOf(kPanes[0]), kBlack, 0));
    EXPECT_EQ(Sounding(), std::vector{1});

    Mouse::Click(kPanes[2].Centre(), Mouse::Right);
    EXPECT_TRUE(Reports({PanelEvent::Selected, 2, kRightButton}));
    EXPECT_TRUE(Posts({6033}));
    EXPECT_EQ(Sounding(), std::vector{2});

    panel->EnableSelectView(0, false);
    Mouse::Click(kPanes[0].Centre());
    Mouse::Click(kPanes[3].Centre());
    ASSERT_TRUE(test::WaitFor([&] { return !events.empty(); }));
    // Cell 3's selection being the first event shows that the click on cell 0 reported nothing.
    EXPECT_EQ(events.front(), (Event{PanelEvent::Selected, 3, kLeftButton}));
    // Sound was turned on for cells 1 and 2 alone, so with 3 selected nobody is heard.
    EXPECT_EQ(Sounding(), std::vector<int>{});
}

TEST_F(VideoPanel, DraggingExchangesTwoCellsAndTheirNumbers)
{
    PlayFour();
    Stop(3);
    Mouse::Drag(kPanes[1].Centre(), kPanes[2].Centre());
    ASSERT_TRUE(Reports({PanelEvent::ButtonUp, 2}));
    EXPECT_EQ(panel->FindViewIndex(2), 2) << "exchanging is off at first";

    panel->EnableExchangeView(true);
    // Pressed, moved and released in separate steps, so that the events on the way can be checked
    // between them.
    Mouse::Press(kPanes[0].Centre());
    ASSERT_TRUE(Reports({PanelEvent::Selected, 0, kLeftButton}));
    Mouse::Move(kPanes[3].Centre());
    EXPECT_TRUE(Reports({PanelEvent::ButtonUp, 0})) << "leaving a cell ends its own drag";
    Mouse::Release(kPanes[3].Centre());
    EXPECT_TRUE(Reports({PanelEvent::Exchanged, 0, 3}));

    EXPECT_TRUE(PanesShow({kBackground, kLime, kBlue, kRed}));
    EXPECT_TRUE(ScreenShows(FrameOf(kPanes[3]), kSelected, 0));
    EXPECT_EQ(panel->FindViewIndex(3), 0);
    // The playing state moves with the number: red, started as 0, is now 3, and 0 is the stopped
    // cell.
    EXPECT_TRUE(panel->IsPlaying(3) && !panel->IsPlaying(0));

    // The exchange used up the selection of cell 0, so a release with no press before it swaps
    // nothing.
    SendMessageW(panel->Window(), WM_LBUTTONUP, 0, 1);
    EXPECT_EQ(panel->FindViewIndex(1), 1) << "one exchange for each selection";
    panel->SetSplitNum(4);
    EXPECT_TRUE(PanesShow({kBackground, kLime, kBlue, kRed}));
}

TEST_F(VideoPanel, ADoubleClickMaximisesAndRestores)
{
    PlayFour();
    // With exchanging on, the releases of the double clicks could swap cells; the panes after
    // restoring show they do not.
    panel->EnableExchangeView(true);
    Mouse::DoubleClick(kPanes[2].Centre());
    EXPECT_TRUE(Posts({6030, 1, 2}));
    EXPECT_TRUE(Reports({PanelEvent::Maximized, 2, 1}));
    EXPECT_TRUE(Fills(kArea, kBlue));
    EXPECT_EQ(panel->GetMaximizedView(), 2);
    EXPECT_FALSE(HasFlag(panel->GetPlayer(0), kPlayerVideoOutput));

    // Pane 1's place is covered by the maximised cell 2, which is why the events still name 2.
    Mouse::DoubleClick(kPanes[1].Centre());
    EXPECT_TRUE(Posts({6030, 2, 2}));
    EXPECT_TRUE(Reports({PanelEvent::Maximized, 2, 0}));
    EXPECT_TRUE(PanesShow({kRed, kLime, kBlue, kWhite}));

    panel->EnableZoom(1, false);
    SendMessageW(panel->Window(), kMsgDoubleClick, 0, 1);
    EXPECT_EQ(panel->GetMaximizedView(), IMRVVideoPanel::kNoView);
}

TEST_F(VideoPanel, PagesAndDecodesOnlyWhatIsOnThePage)
{
    PlayFour(5);
    Play(4, "blue");
    EXPECT_TRUE(test::Stays([&] { return !panel->GetView(4)->IsVisible(); }));

    EXPECT_EQ(panel->PageDown(), 1);
    EXPECT_TRUE(Reports({PanelEvent::Selected, 4, kLeftButton}));
    // Cell 4 is alone on the second page and gets the panel's whole area.
    EXPECT_TRUE(Fills(kArea, kBlue));
    EXPECT_FALSE(HasFlag(panel->GetPlayer(0), kPlayerVideoOutput));
    // Already on the last page, so the number stays 1.
    EXPECT_EQ(panel->PageDown(), 1);

    EXPECT_EQ(panel->PageUp(), 0);
    EXPECT_TRUE(PanesShow({kRed, kLime, kBlue, kWhite}));
    EXPECT_FALSE(HasFlag(panel->GetPlayer(4), kPlayerVideoOutput));

    panel->SetSplitNum(55);
    EXPECT_EQ(panel->Layout().PageList().size(), 64u);
    panel->SetSplitNum(64);
    EXPECT_EQ(panel->Layout().PageList().size(), 5u);
}

TEST_F(VideoPanel, GoesFullScreenWithItsOverlaysUntilEscape)
{
    PlayFour();
    IMRVPlayer_ConnectDraw(panel->GetPlayer(2), this, DrawYellowSquare);
    panel->SetFullScreen(true);
    EXPECT_TRUE(ScreenShows(Screen().At(0.01, 0.01), kRed));
    EXPECT_TRUE(ScreenShows(Screen().At(0.99, 0.6), kWhite));
    // The cell is elsewhere in full screen, so AreaOf is asked again instead of using kPanes.
    EXPECT_TRUE(ScreenShows({AreaOf(2).x + 40, AreaOf(2).y + 40}, kYellow, 0));

    Mouse::Move({500, 5});
    EXPECT_TRUE(Reports({PanelEvent::MouseAtTop, 1}));
    // An ordinary key must leave full screen on, which is checked below before Escape ends it.
    test::Keyboard::Press("a");
    Mouse::Click({AreaOf(2).x + 40, AreaOf(2).y + 40});
    EXPECT_TRUE(Reports({PanelEvent::Selected, 2, kLeftButton})) << "a click on an overlay reaches its cell";
    EXPECT_TRUE(Posts({6036}));
    EXPECT_TRUE(panel->IsFullScreen());

    test::Keyboard::Press("Escape");
    EXPECT_TRUE(test::WaitFor([&] { return !panel->IsFullScreen(); }));
    EXPECT_TRUE(ScreenShows({kPanes[2].x + 40, kPanes[2].y + 40}, kYellow, 0));
    EXPECT_TRUE(ScreenShows(Screen().At(0.01, 0.01), kBlack));
    Stop(2);
    EXPECT_TRUE(PanesShow({kRed, kLime, kBackground, kWhite}));
}

// The page asks; only a key or a click of the user's in the panel, once each, lets it start.
TEST_F(VideoPanel, StartsFullScreenForAPageOnlyOnTheUsersKeyOrClick)
{
    Open(4, 4);
    EXPECT_FALSE(panel->RequestFullScreen(true));
    EXPECT_FALSE(panel->IsFullScreen());

    Mouse::Click({kPanes[1].x + 20, kPanes[1].y + 20});
    // The click may take effect some time after it is sent, so the request is repeated until it is
    // granted. The grant uses up the click.
    EXPECT_TRUE(test::WaitFor([&] { return panel->RequestFullScreen(true) && panel->IsFullScreen(); }));
    test::Keyboard::Press("Escape");
    EXPECT_TRUE(test::WaitFor([&] { return !panel->IsFullScreen(); }));
    EXPECT_FALSE(panel->RequestFullScreen(true)) << "Escape itself allows nothing";

    SetForegroundWindow(panel->Window());
    SetFocus(panel->Window());
    test::Keyboard::Press("a");
    EXPECT_TRUE(test::WaitFor([&] { return panel->RequestFullScreen(true); }));
    // Leaving needs no key or click. It is done by request here, as Escape would be another key.
    EXPECT_TRUE(panel->RequestFullScreen(false));
    EXPECT_FALSE(panel->RequestFullScreen(true)) << "one key starts it once";
}

TEST_F(VideoPanel, AOneCellPanelGoesFullScreenByDoubleClickAndFitsAPanoramicCell)
{
    Open(1, 1);
    panel->EnableDoubleClickFullScreen(true);
    panel->GetView(0)->SetDisplayMode(3, 1);
    Play(0, "red", "320x80");
    // The picture is 320 by 80, four to one, so a cell 606 wide becomes 606 / 4 = 151.5, rounded
    // to 152 high.
    ASSERT_TRUE(test::WaitFor([&] { return AreaOf(0).height == 152; }));

    Mouse::DoubleClick(kArea.Centre());
    const test::Area screen = Screen();
    // On a screen of 1024 x 768 the band would be 256 high and start at (768 - 256) / 2 = 256.
    EXPECT_TRUE(Fills({0, (screen.height - screen.width / 4) / 2, screen.width, screen.width / 4}, kRed));
    EXPECT_TRUE(ScreenShows(screen.At(0.3, 0.15), kBlack));

    Mouse::DoubleClick(screen.Centre());
    EXPECT_TRUE(test::WaitFor([&] { return !panel->IsFullScreen() && AreaOf(0).height == 152; }));
}

TEST_F(VideoPanel, TakesASidePanelAlongIntoFullScreenAndPutsItBackWhenClosed)
{
    Open(4, 4);
    Strip strip;
    strip.Create(0, 300, 600, 80, top.Child());
    panel->LinkSmartSnapPanel(&strip);
    EXPECT_TRUE(strip.IsLinked());
    panel->SetFullScreen(true);
    const test::Area screen = Screen();
    EXPECT_EQ(WindowRectOf(strip.Window()), (KXRect{0, screen.height - 80, screen.width, screen.height}));
    EXPECT_EQ(WindowRectOf(panel->Window()), (KXRect{0, 0, screen.width, screen.height - 80}));

    // The strip is destroyed at the end of this body while the fixture still holds the panel, so
    // the link must end first.
    panel->Close();
    EXPECT_FALSE(strip.IsLinked());
    EXPECT_EQ(GetParent(strip.Window()), top.Child());
    EXPECT_EQ(WindowRectOf(strip.Window(), top.Child()), (KXRect{0, 300, 600, 380}));
}

TEST_F(VideoPanel, ShowsTheLogoAndReportsTheStreamWhenPicturesStopComing)
{
    ULONG_PTR gdiPlus = 0;
    const Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiPlus, &input, nullptr);
    const auto logo = [](const std::string& colour) {
        return test::WinePath(test::Clip("-f lavfi -i color=" + colour + ":s=32x32 -frames:v 1", "bmp"));
    };
    Open(4, 4);
    IMRVVideoView& view = *panel->GetView(1);
    EXPECT_EQ(view.SetVideolostLogo(nullptr), kFailed);
    EXPECT_EQ(view.SetVideolostLogo("logo.jpg"), kOk);
    EXPECT_EQ(view.SetVideolostLogo(logo("yellow").c_str()), kOk);
    EXPECT_TRUE(ScreenShows(kPanes[1].Centre(), kYellow));

    Play(1, "red");
    EXPECT_TRUE(ScreenShows(kPanes[1].Centre(), kRed));
    view.SetVideolostLogo(logo("blue").c_str());
    view.Player()->EnableVideoOutput(false);
    // Each try puts the clock forward 5 seconds, so the loss is noticed without a real wait of
    // that length.
    EXPECT_TRUE(test::WaitFor([&] { return os::AdvanceClock(5000), !view.IsAlive(); }));
    // Yellow returns although blue was set while the cell was alive.
    EXPECT_TRUE(ScreenShows(kPanes[1].Centre(), kYellow));
    EXPECT_TRUE(Posts({6042, 1}));
    EXPECT_TRUE(Reports({PanelEvent::StreamSlow, 1}));

    view.SetVideolostLogo(nullptr);
    // The three colours are the cell's ground, the frame of an unselected cell and that of the
    // selected one, cell 0 since Open.
    panel->SetColor(RGB(0, 0, 255), RGB(255, 0, 0), RGB(255, 255, 255));
    EXPECT_TRUE(ScreenShows(kPanes[1].Centre(), {0, 0, 255}, 0));
    EXPECT_TRUE(ScreenShows(FrameOf(kPanes[3]), {255, 0, 0}, 0));
    EXPECT_TRUE(ScreenShows(FrameOf(kPanes[0]), kWhite, 0));
    panel.reset();
    Gdiplus::GdiplusShutdown(gdiPlus);
}

TEST_F(VideoPanel, LeavesNothingBehind)
{
    const auto cycle = [&] {
        Open(4, 4);
        Play(0, "red");
        ASSERT_TRUE(test::WaitFor([&] { return panel->GetView(0)->IsAlive(); }));
        // Kept past the panel's end, as GetObjectType gives 0 for a handle that is no longer
        // valid.
        const HBRUSH brush = panel->GetView(0)->Background();
        panel.reset();
        EXPECT_EQ(GetObjectType(brush), 0u);
    };
    // A show ends on its own worker a moment after its player has let go, and the worker goes with it.
    const auto resources = [] {
        EXPECT_TRUE(IMRVVideoShow::WaitForEndingShows(int(test::kPatience.count())));
        CKXThread::ReapDestroyed(true);
        return std::tuple(CountWindows(), CKXThread::GetCount());
    };
    // A first round creates what is made once and kept, so that it does not count as a leak.
    cycle();
    const auto before = resources();
    const int gdiObjectsBefore = CountGdiObjects();
    constexpr int kCycles = 10;
    for (int i = 0; i < kCycles; ++i)
        cycle();
    EXPECT_EQ(resources(), before);
    // Wine keeps a few released device contexts. A leak would leave at least one object for each cycle.
    EXPECT_LT(CountGdiObjects() - gdiObjectsBefore, kCycles);
    EXPECT_TRUE(Fills(kArea, test::TopWindow::kColour));
    MSG message;
    // A timer still running and due would show up here as a WM_TIMER.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(VideoPanel, HasAtMost256CellsAndIgnoresOtherNumbers)
{
    Open(300, 256);
    // 300 is cut to 256, so valid numbers run from 0 to 255.
    EXPECT_EQ(panel->GetViewCount(), 256);
    EXPECT_TRUE(ScreenShows(AreaOf(255).Centre(), kBackground, 0));
    EXPECT_FALSE(panel->GetView(256) || panel->GetView(-1) || panel->GetPlayer(256));
    panel->SelectView(256);
    EXPECT_EQ(panel->GetSelectedView(), 0);

    IMRVVideoPanel empty(0, false);
    EXPECT_TRUE(empty.Create(0, 0, 100, 100, top.Child()));
    // Without cells the split of 4 comes back as 1, and paging down stays at 0.
    EXPECT_EQ(empty.SetSplitNum(4), 1);
    EXPECT_EQ(empty.PageDown(), 0);
}
