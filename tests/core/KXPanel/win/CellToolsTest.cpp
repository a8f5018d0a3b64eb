/*
 * Runs the drawing tools, the fisheye link and the tip picture of real cells, through window
 * messages, mouse input and screen pixels. Points are in units of 8192 across and down the cell,
 * whatever its size in pixels. Each test opens its own panel through the fixture and takes its
 * views from there.
 */
#include "PanelFixture.h"

#include "KXCore/player/MRVPlayer.h"
#include "KXPanel/win/CellDrawing.h"
#include "KXPanel/win/FisheyeLink.h"
#include "KXPanel/win/GdiPlus.h"
#include "support/Clip.h"
#include "support/Geometry.h"
#include "support/Wait.h"

#include <gmock/gmock.h>

using CellTools = PanelFixture;

TEST_F(CellTools, ShapesSurviveACellThatShrinksToNothing)
{
    Open(1, 1);
    IMRVVideoView& view = *panel->GetView(0);
    view.MoveWindow(0, 0, 512, 256);
    view.Drawing().DrawSmartLine(1, kBothWays, {1024, 2048}, {4096, 8192});
    // At zero size a point has no pixel position to be recovered from, so the shapes have to
    // survive in their own units.
    view.MoveWindow(0, 0, 0, 0);
    view.MoveWindow(0, 0, 256, 128);
    EXPECT_THAT(view.Drawing().GetSmartPoints(kDrawSmartLine),
                testing::ElementsAre(KXPoint{1024, 2048}, KXPoint{4096, 8192}));
}

TEST_F(CellTools, AMouseLeftOfTheCellIsNotTakenForOneFarToTheRight)
{
    Open(1, 1);
    IMRVVideoView& view = *panel->GetView(0);
    view.MoveWindow(0, 0, 512, 256);
    view.SetDrawKind(kDrawSmartLineEx);
    view.Drawing().DrawSmartLineEx(1, kBothWays, 2, std::vector<KXPoint>{{1024, 1024}, {4096, 4096}});
    SendMessageW(view.Window(), WM_LBUTTONDOWN, 0, MAKELPARAM(64, 32));
    // The low word for -5 is 0xFFFB, which read unsigned would be 65531, far to the right. Read
    // signed, it is held at the left edge, 0.
    SendMessageW(view.Window(), WM_MOUSEMOVE, 0, MAKELPARAM(-5, 32));
    EXPECT_EQ(view.Drawing().GetSmartPoints(kDrawSmartLineEx)[0], (KXPoint{0, 1024}));
}

TEST_F(CellTools, DraggingAFisheyeBoxSteersOnlyTheStreamOfItsView)
{
    Open(4, 4);
    IMRVVideoView& fisheye = *panel->GetView(0);
    for (const int ptz : {0, 1, 2}) {
        // The widths 160, 176 and 192 tell the streams apart in requests, so key 192 below means
        // the stream of view 2.
        Play(ptz, "blue", std::to_string(160 + 16 * ptz) + "x120");
        panel->GetView(ptz)->Fisheye().Link(&fisheye, ptz);
    }
    panel->SetFisheyePtzPoint(2, {4096, 4096});
    const test::Area area = AreaOf(0);
    ASSERT_TRUE(test::ScreenShows([&](const test::Picture& screen) {
        panel->FisheyeUpdateView(kFisheyePtz);
        return screen.Count({255, 255, 0}, area) > 100;
    }));

    test::Mouse::Drag(area.Centre(), area.At(0.25, 0.75));
    ASSERT_TRUE(Reports({PanelEvent::ButtonUp, 0}));
    ASSERT_THAT(requests, testing::ElementsAre(testing::Key(192)));
    EXPECT_NEAR(requests[192].x, 2048, 50);
    EXPECT_NEAR(requests[192].y, 6144, 50);
}

TEST_F(CellTools, TheTipPictureCanBeReplacedWhileItIsPainted)
{
    ULONG_PTR gdiPlus = 0;
    const Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&gdiPlus, &input, nullptr), Gdiplus::Ok);
    Open(1, 1);
    IMRVVideoView& view = *panel->GetView(0);
    view.SetDrawKind(kDrawLineWithBoxes);
    view.Player()->SetDrawKindMask(1u << kDrawLineWithBoxes);
    Play(0, "blue");

    const std::string picture = test::Clip("-f lavfi -i color=red:s=16x16 -frames:v 1", "bmp");
    const test::Area area = AreaOf(0);
    EXPECT_TRUE(test::ScreenShows([&](const test::Picture& screen) {
        for (int round = 0; round < 50; ++round)
            view.Drawing().SetDrawTips("Tip", picture);
        return screen.At({area.x + 11, area.y + area.height - 15}).IsNear({255, 0, 0}, test::kColourTolerance);
    }));
    // GDI+ wants its objects gone before it shuts down, so the panel, which was given the tip
    // picture, goes first.
    panel.reset();
    Gdiplus::GdiplusShutdown(gdiPlus);
}
