/*
 * Checks the arithmetic behind the wheel zoom, the magnifier frame, the small picture in a cell
 * and the fisheye boxes, without opening a window. The frame, the small picture and the boxes keep
 * their state between calls, so later steps start from what earlier ones left, and reordering them
 * changes the expected numbers.
 */
#include "KXPanel/tools/ZoomGeometry.h"

#include "KXPanel/tools/FisheyeBoxes.h"
#include "KXPanel/tools/PipPlacement.h"
#include "support/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr KXSize kClient{640, 320};
constexpr KXRect kWhole{0, 0, 640, 320};

MouseDrag Step(KXPoint from, KXPoint to)
{
    return {from, to, to.x - from.x, to.y - from.y, kClient};
}

TEST(Zoom, TheWheelZoomsTowardsThePointerAsFarAsAQuarterAndAllTheWayBack)
{
    EXPECT_EQ(WheelZoom(kWhole, kClient, {0, 0}, 120), (KXRect{0, 0, 610, 305}));
    EXPECT_EQ(WheelZoom(kWhole, kClient, {320, 160}, 120), (KXRect{15, 7, 625, 312}));

    KXRect zoom = kWhole;
    for (int turn = 0; turn < 40; ++turn)
        zoom = WheelZoom(zoom, kClient, {500, 100}, 120);
    // Each turn takes 30 off the width. Fifteen turns leave 640 - 450 = 190, and the sixteenth,
    // which would land on the quarter of 160, is not taken.
    EXPECT_EQ(zoom.Width(), 190);
    for (int turn = 0; turn < 40; ++turn)
        zoom = WheelZoom(zoom, kClient, {320, 160}, -120);
    EXPECT_EQ(zoom, kWhole);
}

TEST(Zoom, APanFollowsTheMouseAtTheZoomsScaleAndStopsAtTheEdges)
{
    constexpr KXRect kZoom{100, 100, 420, 260};
    EXPECT_EQ(PanZoom(kZoom, Step({0, 0}, {40, -20})), kZoom.Moved(-20, 10));
    // The zoom is half the client's size, so 600 pixels of mouse mean 300 of picture. The right
    // edge stops at 639, not 640.
    EXPECT_EQ(PanZoom(kZoom, Step({0, 0}, {-600, 300})), (KXRect{319, 0, 639, 160}));
    EXPECT_EQ(PanZoom(kWhole, Step({0, 0}, {-9, -9})), kWhole);
}

TEST(Zoom, TheMagnifiersFrameIsAtLeastAQuarterStaysInsideAndGoesWithAClick)
{
    MagnifierFrame frame;
    const auto drag = [&](KXPoint from, KXPoint to) {
        frame.Press(from);
        frame.Drag(Step(from, to));
        frame.Release(to, kClient);
        return frame.Rect();
    };
    EXPECT_EQ(drag({610, 20}, {600, 10}), (KXRect{479, 10, 639, 90}));
    EXPECT_EQ(drag({500, 50}, {530, 0}), (KXRect{480, 0, 640, 80}));
    // At a quarter the frame cannot shrink, so this turn changes nothing and the next one alone
    // widens it from 160 to 180.
    frame.Wheel(120, kClient);
    frame.Wheel(-120, kClient);
    EXPECT_EQ(frame.Rect(), (KXRect{460, 0, 640, 90}));
    frame.Wheel(120, kClient);
    EXPECT_EQ(frame.Rect(), (KXRect{470, 5, 630, 85}));
    EXPECT_EQ(drag({10, 10}, {10, 10}), KXRect());
    frame.Wheel(-120, kClient);
    EXPECT_EQ(frame.Rect(), KXRect());
}

TEST(Pip, KeepsItsShareOfTheCellStaysInsideAndIsAtLeastASixth)
{
    EXPECT_EQ(PipPlacement(kClient, 0.5, 9).RectIn(kClient), (KXRect{160, 80, 480, 240}));
    EXPECT_EQ(PipPlacement(kClient, NAN, kPipTopRight).RectIn(kClient), (KXRect{480, 0, 640, 80}));
    PipPlacement pip(kClient, 1.5, kPipBottomRight);
    EXPECT_EQ(pip.RectIn({320, 640}), (KXRect{240, 480, 320, 640}));

    const auto drag = [&](KXPoint from, int dx, int dy) {
        pip.Drag(pip.ZoneAt(from, kClient), dx, dy, kClient);
        return pip.RectIn(kClient);
    };
    EXPECT_EQ(drag({488, 248}, -100, 50), (KXRect{380, 240, 540, 320}));
    EXPECT_EQ(drag({387, 247}, -20, -40), (KXRect{360, 200, 540, 320}));
    // A width of 465 - 360 = 105 is under a sixth of 640, 106, so the drag is refused whole; one
    // pixel less gives 106 and passes.
    EXPECT_EQ(drag({535, 260}, -75, 9), (KXRect{360, 200, 540, 320}));
    EXPECT_EQ(drag({535, 260}, -74, 9), (KXRect{360, 200, 466, 320}));
}

TEST(Fisheye, ABoxIsDraggedInsideThePictureAndIgnoresTheDeviceMeanwhile)
{
    FisheyeBoxes boxes;
    boxes.SetPictureArea({100, 0, 612, 512});
    for (const int ptz : {-1, 0, 5})
        boxes.SetPoint(ptz, {4096, 4096});
    EXPECT_FALSE(boxes.Press({356, 256}));

    boxes.SetPoint(4, {4096, 4096});
    ASSERT_TRUE(boxes.Press({345, 270}));
    EXPECT_FALSE(boxes.Drag(1, 1));
    boxes.Show(4, true);
    ASSERT_TRUE(boxes.Drag(-1000, 64));
    boxes.SetPoint(4, {-1, -1});
    EXPECT_EQ(boxes.Moved()->ptz, 4);
    // On a side of 512 pixels one pixel is 16 units of 8192. The y goes from 4096 to 4096 + 64 *
    // 16 = 5120, and x stops 16 pixels from the edge, at 256.
    EXPECT_EQ(boxes.Moved()->point, (KXPoint{256, 5120}));

    boxes.SetPictureArea({0, 0, 1024, 1024});
    EXPECT_TRUE(boxes.Press({32, 640}));
    EXPECT_FALSE(boxes.Moved());
}

} // namespace
