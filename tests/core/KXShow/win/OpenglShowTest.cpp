/*
 * Drives a show through its interface on real windows and judges it by the colours read back from
 * the screen. The fixture makes the module, the show and a top window whose child is the view.
 * Tests put I420 or NV12 frames of one picture with four coloured quadrants, change scale, zoom,
 * overlay or window place, and wait for known colours at known points. Drawing happens on the
 * show's own thread, so a check is usually a wait and not a single look.
 */
#include "KXMedia/KXFrame.h"
#include "KXMedia/KXModule.h"
#include "KXMedia/KXShow.h"
#include "KXShow/win/Gdi.h"
#include "KXShow/win/ShowModule.h"
#include "kxbase/KXThread.h"
#include "support/SmartPackets.h"
#include "support/Wait.h"
#include "support/win/TopWindow.h"

#include <array>
#include <thread>

namespace {

struct Yuv {
    uint8_t y, u, v;
};

// The colours come in pairs: what goes into the frame and what the screen should then show. They
// are not plain conversions to guess at: grey 128, 128, 128 is expected as 126, 124, 127.
constexpr Yuv kGrey{128, 128, 128}, kRed{81, 90, 240}, kWhite{255, 128, 128}, kBlue{30, 255, 118};
constexpr test::Rgb kShownGrey{126, 124, 127}, kShownRed{241, 0, 7}, kShownWhite{255, 255, 255}, kShownBlue{0, 15, 255};
constexpr test::Rgb kBlack{0, 0, 0};
constexpr test::Area kArea{100, 60, 400, 200};
constexpr int kLevels = 3;

// A square picture of four quadrants. Its rows are padded with green to a length that is no multiple of four.
struct Quadrants {
    static constexpr int kSide = 64;
    // 78 bytes hold 64 of picture and 14 of padding. A chroma row is half as long, 39 bytes with 7
    // of padding.
    static constexpr int kStride = 78;

    static Yuv At(int x, int y)
    {
        // Padding has a colour that no quadrant has, so a renderer that takes the wrong row length
        // shows green or skews the corners.
        if (x >= kSide)
            return {150, 0, 0};
        return y < kSide / 2 ? (x < kSide / 2 ? kRed : kGrey) : (x < kSide / 2 ? kBlue : kWhite);
    }

    Quadrants()
    {
        frame.picture = CKXPacketPIC::Create(kSide, kSide, KXPixelFormat::I420, kStride);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kStride; ++x) {
                const Yuv colour = At(x, y);
                frame.picture->GetRow(kPlaneY, y)[x] = colour.y;
                frame.picture->GetRow(kPlaneU, y / 2)[x / 2] = colour.u;
                frame.picture->GetRow(kPlaneV, y / 2)[x / 2] = colour.v;
                // NV12 keeps U and V by turns, so x = 6 and x = 7 fill the two bytes of one
                // sample. The quadrants meet at 32, an even number, so the pixels that share a
                // sample agree on its colour.
                uv[y / 2 * kStride + x] = x % 2 ? colour.v : colour.u;
            }
        }
    }

    // Points into the frame's luma plane and into uv, so this object has to outlive the use of the
    // result.
    KXPictureNV12 AsNV12() const { return {frame.picture->GetRow(kPlaneY, 0), uv, kStride, kStride, kSide, kSide}; }

    CKXFrame frame;
    uint8_t uv[kStride * kSide / 2];
};

// Looks one hundredth in from the corners: a picture that is mirrored, upside down or short of the
// area's edges fails at one of them.
testing::AssertionResult ShowsQuadrants(test::Area area)
{
    return test::ScreenShows([&](const test::Picture& screen) {
        return screen.At(area.At(0.01, 0.01)).IsNear(kShownRed, kLevels) &&
               screen.At(area.At(0.99, 0.01)).IsNear(kShownGrey, kLevels) &&
               screen.At(area.At(0.01, 0.99)).IsNear(kShownBlue, test::kColourTolerance) &&
               screen.At(area.At(0.99, 0.99)).IsNear(kShownWhite, kLevels);
    });
}

KXModuleOps ShowModule()
{
    KXModuleOps module;
    KXShow_GetModuleOps(&module);
    return module;
}

class OpenglShow : public testing::Test {
protected:
    OpenglShow()
    {
        // Has to come before AddView, which answers kNotSupported while the module is not
        // initialised.
        module.init(nullptr);
        show = KXCast<IKXShow>(module.createInterface("ikxshow", nullptr));
        show->AddView(top.Child());
    }

    ~OpenglShow() override
    {
        // As a member the show would go only after this body, when the module is already shut
        // down, so it is let go here first.
        show.Reset();
        module.uninit();
        // A show ends on its own worker, which thereby ends too.
        EXPECT_TRUE(
            test::WaitFor([&] { return CKXThread::ReapDestroyed(false), CKXThread::GetCount() == threadsBefore; }));
    }

public:
    // Called by the show while it draws, with a KXShowDrawInfo behind param. It is public because
    // the test classes derive from this one and could not name a protected member through
    // OpenglShow to take its address.
    void DrawSquare(void*, KXEvent, void*, intptr_t param)
    {
        const GdiObject<HBRUSH> brush(CreateSolidBrush(RGB(255, 255, 0)));
        // The position is read once, so that the check and the rectangle use the same value even
        // if the test changes it in between.
        if (const int left = squareLeft; left >= 0)
            FillRect(reinterpret_cast<const KXShowDrawInfo*>(param)->dc, {left, 10, left + 20, 30}, brush.get());
    }

    // Members are initialised before the constructor's body runs, so this counts the threads from
    // before the show was made.
    const int threadsBefore = CKXThread::GetCount();
    const KXModuleOps module = ShowModule();
    const Quadrants picture;
    test::TopWindow top{kArea};
    std::atomic<int> squareLeft = 10;
    KXPtr<IKXShow> show;
};

} // namespace

TEST(ShowModule, MakesShowsThatRefuseWindowsUntilItIsInitialised)
{
    const KXModuleOps module = ShowModule();
    EXPECT_EQ(module.uninit(), kWrongState);
    EXPECT_FALSE(module.createInterface("IKXStream", ""));
    EXPECT_FALSE(module.createInterface(nullptr, ""));
    // Creating a show works without init, and its name is taken in capitals here and in small
    // letters by the fixture. It is adding a window that is refused.
    EXPECT_EQ(KXCast<IKXShow>(module.createInterface("IKXShow", ""))->AddView(GetDesktopWindow()), kNotSupported);
}

TEST_F(OpenglShow, DrawsAPaddedPictureUprightWithBarsOrZoomed)
{
    show->PutFrame(&picture.frame);
    EXPECT_TRUE(ShowsQuadrants(kArea));

    show->SetDisplayMode(top.Child(), 2, 1);
    show->Refresh(top.Child());
    EXPECT_TRUE(ShowsQuadrants({kArea.x + 100, kArea.y, 200, 200}));
    // The fitted picture is 200 by 200 in the middle of 400 by 200, which leaves two black bars of
    // 100 by 200. One screenshot will do, as the line before has waited for the picture.
    EXPECT_EQ(test::Screenshot().Count(kBlack, kArea, 0), 200 * 200);

    // Zoom rectangles count in 65536ths of the picture, so 32768 is its middle and each of these
    // is one quadrant. The points looked at below lie where the bars were, which a zoomed picture
    // covers.
    const KXRect topLeft{0, 0, 32768, 32768}, bottomRight{32768, 32768, 65536, 65536};
    show->SetZoomRect(top.Child(), &topLeft);
    EXPECT_TRUE(test::ScreenShows(kArea.At(0.95, 0.95), kShownRed, kLevels));
    EXPECT_TRUE(test::ScreenShows(kArea.At(0, 0), kShownRed, kLevels));
    show->SetZoomRect(top.Child(), &bottomRight);
    EXPECT_TRUE(test::ScreenShows(kArea.At(0.15, 0.15), kShownWhite, kLevels));
}

TEST_F(OpenglShow, DrawsNV12AlikeAndGoesBackToI420AtAnotherSize)
{
    show->ShowNV12(picture.AsNV12());
    EXPECT_TRUE(ShowsQuadrants(kArea));

    CKXFrame small;
    // All bytes are equal, so the three planes can share one buffer. Five pixels a side need
    // chroma planes of three by three, and the luma rows of six bytes carry one of padding.
    const std::vector<uint8_t> grey(6 * 6, 128);
    small.picture =
        CKXPacketPIC::CopyOf({KXPixelFormat::I420, {grey.data(), grey.data(), grey.data()}, {6, 3, 3}, 5, 5});
    show->PutFrame(&small);
    EXPECT_TRUE(test::ScreenShows(kArea.At(0.1, 0.1), kShownGrey, kLevels));
    show->PutFrame(&picture.frame);
    EXPECT_TRUE(ShowsQuadrants(kArea));
}

TEST_F(OpenglShow, LeavesNoTraceOfAnOverlayThatMovesOrEnds)
{
    constexpr test::Rgb kYellow{255, 255, 0};
    const HWND popup = CreateWindowExW(WS_EX_LAYERED, L"TestWindow", L"", WS_POPUP | WS_VISIBLE, kArea.x, kArea.y,
                                       kArea.width, kArea.height, top.Window(), nullptr, nullptr, nullptr);
    // Black is the key colour, so the view shows through the popup wherever nothing else is drawn
    // on it.
    SetLayeredWindowAttributes(popup, 0, 0, LWA_COLORKEY);
    ASSERT_TRUE(test::ScreenShows(kArea.Centre(), test::TopWindow::kColour));
    show->SetOverlayWindow(top.Child(), popup);
    show->Connect(top.Child(), static_cast<OpenglShow*>(this), KXCallback<&OpenglShow::DrawSquare>);

    for (const int left : {10, 300, -1}) {
        squareLeft = left;
        EXPECT_TRUE(test::ScreenShows([&](const test::Picture& screen) {
            // Every look puts another frame, which gives the show a reason to draw the square at
            // its new place. A trace of the old square would make 800 yellow pixels of the
            // expected 400.
            show->PutFrame(&picture.frame);
            return screen.At(kArea.At(0.25, 0.25)).IsNear(kShownRed, kLevels) &&
                   screen.Count(kYellow, kArea, 0) == (left < 0 ? 0 : 20 * 20) &&
                   (left < 0 || screen.At({kArea.x + left, kArea.y + 10}) == kYellow);
        })) << left;
    }
}

// The page's thread moves the window twice in a row, as a panel does its cells going full screen, while the show's
// thread draws into it without a pause.
TEST_F(OpenglShow, DrawsWhereTheWindowIsAfterMovesMadeWhileItDraws)
{
    constexpr int kRounds = 60;
    const std::array<test::Area, 3> places{{{0, 0, 200, 100}, {200, 100, 200, 100}, {0, 100, 200, 100}}};
    const auto onScreen = [](const test::Area& place) {
        return test::Area{kArea.x + place.x, kArea.y + place.y, place.width, place.height};
    };
    const auto moveTo = [&](const test::Area& place) {
        MoveWindow(top.Child(), place.x, place.y, place.width, place.height, TRUE);
    };
    std::atomic<bool> feeding = true;
    std::thread feeder([&] {
        while (feeding) {
            show->PutFrame(&picture.frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    for (int round = 0; round < kRounds; ++round) {
        const test::Area& place = places[round % 2];
        const test::Area& other = places[(round + 1) % 2];
        moveTo(places[2]);
        moveTo(place);
        const bool shown = ShowsQuadrants(onScreen(place)) && test::ScreenShows([&](const test::Picture& screen) {
                               // The two places that the window has left must have the top
                               // window's colour again; a frame drawn at a stale position would
                               // cover it.
                               return screen.At(onScreen(other).Centre()) == test::TopWindow::kColour &&
                                      screen.At(onScreen(places[2]).Centre()) == test::TopWindow::kColour;
                           });
        EXPECT_TRUE(shown) << round;
        // Leaves the loop and not the test, because the feeder must still be stopped and joined:
        // destroying a thread that is joinable ends the process.
        if (!shown)
            break;
    }
    feeding = false;
    feeder.join();
}

TEST_F(OpenglShow, LeavesAWindowHiddenThatIsHiddenWhileItsRendererStarts)
{
    show->ShowNV12(picture.AsNV12());
    ShowWindow(top.Child(), SW_HIDE);
    EXPECT_TRUE(test::Stays([&] { return !IsWindowVisible(top.Child()); }, std::chrono::seconds(1)));
}

TEST_F(OpenglShow, ASmartLineFollowsTheZoomAndGoesTwoSecondsAfterTheLastPacket)
{
    using namespace test::smart;
    constexpr test::Rgb kLine{0, 0, 255};
    // Along the border between the red and the grey quadrant.
    CKXFrame marked = picture.frame;
    // Rule points count in 8192ths of the picture: x = 4096 is the middle, 200 of the 400 pixels,
    // and the line runs down the upper half.
    marked.smartPacket = Packet({Section(2, {Rule(1, {4096, 0, 4096, 4096}, 16)})});
    const auto showsLineAt = [&](int x) {
        const test::Point line{kArea.x + x, kArea.y + 20};
        return test::ScreenShows([&](const test::Picture& screen) {
            return screen.At(line) == kLine && screen.At({line.x - 40, line.y}).IsNear(kShownRed, kLevels) &&
                   screen.At({line.x + 40, line.y}).IsNear(kShownGrey, kLevels);
        });
    };
    show->SetDirectOverlay(top.Child());
    show->EnableSmartDraw(top.Child(), true);
    show->PutFrame(&marked);
    EXPECT_TRUE(showsLineAt(200));

    // Shows the picture from 0.375 to 0.875 of its width. The line at 0.5 is then a quarter of the
    // way across, (0.5 - 0.375) / 0.5, which is pixel 100.
    const KXRect zoom{24576, 0, 57344, 32768};
    show->SetZoomRect(top.Child(), &zoom);
    EXPECT_TRUE(showsLineAt(100));

    // Just past two seconds. The frame that follows has no smart packet, so it does not renew the
    // line.
    os::AdvanceClock(2001);
    show->PutFrame(&picture.frame);
    EXPECT_TRUE(test::ScreenShows([&](const test::Picture& screen) {
        return screen.Count(kLine, {kArea.x, kArea.y, 400, 50}, 0) == 0;
    }));
}
