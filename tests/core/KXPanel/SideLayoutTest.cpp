/*
 * Checks how many snapshot tiles and comparison rows fit an area, and where they and their
 * pictures go. Each placement is computed from a style and a size alone, except that a style may
 * share a label table whose state adds a caption line. Expected edges are written out in pixels,
 * so a change in rounding or in a gap shows up here.
 */
#include "KXPanel/captures/SideLayout.h"
#include "support/Geometry.h"

#include <gmock/gmock.h>

#include <climits>
#include <cmath>

using testing::ElementsAre;
using testing::IsEmpty;

TEST(SideLayout, ARowSpreadsTheTilesThatFitFromEdgeToEdge)
{
    const SmartSnapStyle row{.mode = kSnapRow};
    // Five tiles of 87 leave 65 pixels for four gaps, so they start 103 apart and the last one
    // ends exactly at 500. Tiles need at least one pixel between them: 174 holds only one,
    // centred, and 175 holds two.
    EXPECT_THAT(PlaceSnapTiles(row, 10, {500, 120}),
                ElementsAre(KXRect{0, 0, 87, 120}, KXRect{103, 0, 190, 120}, KXRect{206, 0, 293, 120},
                            KXRect{309, 0, 396, 120}, KXRect{412, 0, 500, 120}));
    EXPECT_THAT(PlaceSnapTiles(row, 10, {174, 120}), ElementsAre(KXRect{43, 0, 130, 120}));
    EXPECT_EQ(PlaceSnapTiles(row, 10, {175, 120}).size(), 2u);
    EXPECT_THAT(PlaceSnapTiles(row, 10, {86, 120}), IsEmpty());
    EXPECT_THAT(PlaceSnapTiles(row, 10, {500, 0}), IsEmpty());
}

TEST(SideLayout, ColumnsAreFilledRowByRow)
{
    // Each column gets (400 - 10) / 2 = 195. Two rows of 242 fit in 600, three would need 726, so
    // the fifth tile is left out.
    EXPECT_THAT(PlaceSnapTiles({.columns = 2}, 5, {400, 600}),
                ElementsAre(KXRect{0, 0, 195, 242}, KXRect{205, 0, 400, 242}, KXRect{0, 358, 195, 600},
                            KXRect{205, 358, 400, 600}));
    // The picture is 200 / 2 = 100 high and two caption lines add 40, so the tile of 140 is
    // centred from 230 to 370.
    EXPECT_THAT(PlaceSnapTiles({.captionRows = 2, .aspect = 2}, 1, {200, 600}), ElementsAre(KXRect{0, 230, 200, 370}));
    // The 49 gaps alone need more than the 400 pixels, so there is no room for a tile.
    EXPECT_THAT(PlaceSnapTiles({.columns = 50}, 100, {400, 600}), IsEmpty());
}

TEST(SideLayout, PlatesHaveALargeCaptionWhateverTheRows)
{
    const SmartSnapStyle plates{.type = kSnapPlates, .captionRows = 2, .aspect = 2};
    EXPECT_THAT(PlaceSnapTiles(plates, 1, {200, 160}), ElementsAre(KXRect{0, 0, 200, 160}));
    // A plate loses 20 above and 40 below its picture, and 2 at each side. Other types lose 20 for
    // each caption row, below only.
    EXPECT_EQ(PlaceTilePicture(plates, {200, 160}), (KXRect{2, 20, 198, 120}));
    EXPECT_EQ(PlaceTilePicture({.captionRows = 2}, {200, 160}), (KXRect{0, 0, 200, 120}));
}

TEST(SideLayout, ASitesMultiRowGivesTwoCaptionLinesToItsStripsAlone)
{
    const auto multiRow = std::make_shared<CaptureLabels>();
    const SmartSnapStyle mine{.labels = multiRow};
    const SmartSnapStyle another{.labels = std::make_shared<CaptureLabels>()};
    // Set after the styles were built: the style shares the table, so the change still reaches it,
    // while a style with another table or none keeps one line.
    multiRow->SetMultiRow();
    EXPECT_EQ(PlaceTilePicture(mine, {200, 160}), (KXRect{0, 0, 200, 120}));
    EXPECT_EQ(PlaceTilePicture(another, {200, 160}), (KXRect{0, 0, 200, 140}));
    EXPECT_EQ(PlaceTilePicture({}, {200, 160}), (KXRect{0, 0, 200, 140}));
}

TEST(SideLayout, TheScreenLimitsTheCountWhateverThePageAsks)
{
    constexpr KXSize kScreen{1280, 800};
    EXPECT_EQ(CalcSmartSnapCount({.mode = kSnapRow}, 120, 8, kScreen), 8);
    // Fourteen tiles of 87 with 13 gaps take 1231 of 1280 pixels, and a fifteenth would need 1319.
    // An aspect that is not a number gives the same count as the default.
    EXPECT_EQ(CalcSmartSnapCount({.mode = kSnapRow}, 120, INT_MAX, kScreen), 14);
    EXPECT_EQ(CalcSmartSnapCount({.mode = kSnapRow, .aspect = NAN}, 120, INT_MAX, kScreen), 14);
    EXPECT_EQ(CalcSmartSnapCount({.mode = kSnapRow, .aspect = 1e300}, 120, 8, kScreen), 1);
    EXPECT_EQ(CalcSmartSnapCount({.columns = 2}, 400, 8, kScreen), 3);
    // Zero columns and a negative request still give a count of one.
    EXPECT_EQ(CalcSmartSnapCount({.columns = 0}, 400, -5, kScreen), 1);
    // Every mode but the row has columns, so that the rows are as many as fit.
    for (const int mode : {0, 2, 3, -1})
        EXPECT_EQ(CalcSmartSnapTiles({.mode = mode, .columns = 2}, 400, 8, kScreen), 6) << mode;
    EXPECT_EQ(CalcSmartSnapTiles({.mode = kSnapRow, .columns = 2}, 120, 8, kScreen), 8);
    // The product of rows and columns stops at INT_MAX instead of overflowing.
    EXPECT_EQ(CalcSmartSnapTiles({.mode = 2, .columns = INT_MAX}, INT_MAX, INT_MAX, kScreen), INT_MAX);
    // Five rows of 157 need four gaps of one pixel, so one pixel less leaves room for four rows.
    EXPECT_EQ(CalcComparisonRowCount(330, 9, 157 * 5 + 4), 5);
    EXPECT_EQ(CalcComparisonRowCount(330, 9, 157 * 5 + 3), 4);
    EXPECT_EQ(CalcComparisonRowCount(330, 0, 800), 1);
}

TEST(SideLayout, ComparisonRowsHaveAPictureAtEachSide)
{
    // A row is 185 high, and three would need 555, so two are placed, at the top and the bottom
    // edge.
    EXPECT_THAT(PlaceComparisonRows(3, {400, 500}), ElementsAre(KXRect{0, 0, 400, 185}, KXRect{0, 315, 400, 500}));
    EXPECT_EQ(PlaceComparisonPictures({400, 185}).captured, (KXRect{10, 0, 155, 165}));
    EXPECT_EQ(PlaceComparisonPictures({400, 185}).library, (KXRect{245, 0, 390, 165}));
}
