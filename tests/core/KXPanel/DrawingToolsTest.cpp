/*
 * Drives the drawing tools with page, mouse and paint calls, then checks what they draw and read
 * back. The Tools fixture derives from DrawingTools, so a test calls the handlers directly: Drag
 * and Click send pointer events, and Painted runs one paint into a fresh RecordingCanvas whose
 * stored shapes are compared. The page side works on a scale of 0 to 8192 across the cell, while
 * the mouse and the canvas work in pixels. A tool answers the mouse after SetKind has chosen it,
 * and later steps in a test build on the shapes that earlier ones left.
 */
#include "KXPanel/tools/DrawingTools.h"

#include "KXPanel/tools/RecordTime.h"
#include "kxbase/KXResult.h"
#include "support/Geometry.h"

#include <gmock/gmock.h>

#include <atomic>
#include <climits>
#include <map>
#include <thread>

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Points = std::vector<KXPoint>;
using Rects = std::vector<KXRect>;

// Every character is half as wide as its font is high, unless the font has a width.
struct RecordingCanvas final : Canvas {
    void Lines(std::span<const KXPoint> points, Pen) override { lines.emplace_back(points.begin(), points.end()); }
    void Fill(const KXRect& rect, Colour) override { fills.push_back(rect); }
    void Outlines(std::span<const KXRect> rects, Pen) override
    {
        outlines.insert(outlines.end(), rects.begin(), rects.end());
    }
    void Text(std::wstring_view text, const KXRect& rect, TextAlign, const Font& font, Colour) override
    {
        // Keyed by the text itself, so a string painted twice in one pass keeps only its last
        // rectangle.
        texts[std::wstring(text)] = rect;
        lastFont = font;
    }
    int TextWidth(std::wstring_view text, const Font& font) override
    {
        return int(text.size()) * (font.width ? font.width : font.height / 2);
    }
    void TipPicture(const KXRect&) override {}

    std::vector<Points> lines;
    Rects fills;
    Rects outlines;
    std::map<std::wstring, KXRect> texts;
    Font lastFont;
};

// A pixel is eight units across and down.
class Tools : public testing::Test, public DrawingTools {
protected:
    // The member initialisers have run by now, so the tools are told 1024 by 1024 as both the old
    // and the new size.
    Tools() { Resize(m_size); }

    // The factor is 8192 / 1024, so it matches pixels only while the cell has its default size.
    // After a Resize the result is still a valid position in units, but no longer eight to a
    // pixel.
    static KXPoint Units(int x, int y) { return {x * 8, y * 8}; }
    static KXRect Units(const KXRect& rect)
    {
        return RectOf(Units(rect.left, rect.top), Units(rect.right, rect.bottom));
    }

    // The exchange passes on the old size while storing the new one. m_size has to follow the
    // cell, because Drag sends it with each move.
    void Resize(KXSize size) { OnResize(std::exchange(m_size, size), size); }
    void Click(KXPoint at) { Drag(at, at); }
    // Sends one press, at most one move with the whole displacement, and one release. Equal points
    // send no move, which is how Click tests a press without a drag.
    void Drag(KXPoint from, KXPoint to)
    {
        OnMouseDown(from);
        if (from != to)
            OnMouseDrag({from, to, to.x - from.x, to.y - from.y, m_size});
        OnMouseUp(to);
    }
    RecordingCanvas Painted(KXEvent event, KXSize picture = {640, 480})
    {
        RecordingCanvas canvas;
        Paint(event, canvas, picture, {});
        return canvas;
    }
    // This call is what fills m_coverCount, so a test must read the rectangles before it looks at
    // the count.
    Rects CoverRects() { return GetAreaRect(m_coverCount); }
    void SetSquareArea()
    {
        DrawSmartArea(1, Points{Units(100, 100), Units(500, 100), Units(500, 500), Units(100, 500)});
    }
    void On3DRect(Rect3D::Result result) override { m_results.push_back(result); }

    KXSize m_size{1024, 1024};
    int m_coverCount = 0;
    std::vector<Rect3D::Result> m_results;
};

// Units become whole pixels and back, so precision is lost: 1000 * 704 / 8192 gives pixel 85, and
// 85 * 8192 / 704 gives 989. Values outside the scale are limited to 0 and 8192 first, even
// INT_MIN and INT_MAX.
TEST_F(Tools, ConversionsTruncateAndOnlySomeKindsUseTheOrigin)
{
    Resize({704, 576});
    DrawSmartLine(1, kBothWays, {1000, INT_MIN}, {INT_MAX, 8192});
    EXPECT_THAT(GetSmartPoints(kDrawSmartLine), ElementsAre(KXPoint{989, 0}, KXPoint{8192, 8192}));

    // A point beyond the last unit is drawn on the cell's edge.
    SetKind(kDrawSmartLine);
    // The origin shifts the painted kDrawSmartLine from 0,0 to 10,20, but not the multi-point
    // line. It does not reach the read-back either, where both shapes still give equal points.
    SetOrigin({10, 20});
    DrawSmartLine(1, kBothWays, {0, 0}, {9000, 8193});
    DrawSmartLineEx(1, kBothWays, 2, Points{{0, 0}, {8192, 8192}});
    EXPECT_THAT(Painted(KXEvent::DrawSmartLine).lines[0], ElementsAre(KXPoint{10, 20}, KXPoint{714, 596}));
    EXPECT_THAT(Painted(KXEvent::DrawSmartLineEx).lines[0], ElementsAre(KXPoint{0, 0}, KXPoint{704, 576}));
    EXPECT_EQ(GetSmartPoints(kDrawSmartLine), GetSmartPoints(kDrawSmartLineEx));
}

TEST_F(Tools, EveryPointReadBackForThePageIsLoggedWithTheCellsHeight)
{
    Resize({704, 576});
    DrawSmartLine(1, kBothWays, {0, 0}, {8192, 8192});
    DrawAreaCover(-1, Rects{{0, 0, 4096, 4096}});
    testing::internal::CaptureStdout();
    GetSmartPoints(kDrawSmartLine);
    GetMaxMinObj();
    CoverRects();
    const std::string log = testing::internal::GetCapturedStdout();

    // The height is part of the searched text, so a line logged with another height is not
    // counted. The three read-backs together must give six.
    const std::string line = "CalOSDPointCalOSDPointCalOSDPoint height 576";
    size_t lines = 0;
    for (size_t at = log.find(line); at != log.npos; at = log.find(line, at + 1))
        ++lines;
    EXPECT_EQ(lines, 6u) << log;
}

TEST_F(Tools, ALineHasTheArrowsOfItsDirectionAndMovesOnlyInsideTheCell)
{
    SetKind(kDrawSmartLine);
    // A line numbered 0 is stored but not painted.
    DrawSmartLine(0, kBothWays, Units(100, 200), Units(300, 200));
    EXPECT_THAT(Painted(KXEvent::DrawSmartLine).lines, IsEmpty());

    DrawSmartLine(3, kTowardsA, Units(100, 200), Units(300, 200));
    const RecordingCanvas canvas = Painted(KXEvent::DrawSmartLine);
    ASSERT_EQ(canvas.lines.size(), 2u);
    // The arrow starts at the middle of the line, 200,200, and points down to 245. Its shaft is 12
    // pixels wide and its head 24. The B label lies above the line, on the side the arrow points
    // away from.
    EXPECT_EQ(canvas.lines[1],
              (Points{{206, 200}, {206, 222}, {212, 222}, {200, 245}, {188, 222}, {194, 222}, {194, 200}}));
    EXPECT_EQ(TopLeft(canvas.texts.at(L"#3")), (KXPoint{285, 176}));
    EXPECT_EQ(TopLeft(canvas.texts.at(L"B")), (KXPoint{205, 160}));

    // The line is at y 200, so a press 15 pixels away misses and one 9 pixels away takes the whole
    // line. The second drag would put the left end at -1 and is refused entirely. The third moves
    // both ends by 10,10, and the last presses near the end at 110,210 and moves that end alone,
    // to 60,210.
    Drag({200, 215}, {210, 300}); // too far from it
    Drag({200, 209}, {99, 209});  // would leave the cell
    Drag({200, 209}, {210, 219});
    Drag({103, 203}, {53, 203});
    EXPECT_THAT(GetSmartPoints(kDrawSmartLine), ElementsAre(Units(60, 210), Units(310, 210)));
}

TEST_F(Tools, AnAreaMayBeDentedButNotCrossed)
{
    SetKind(kDrawSmartArea);
    // The first corner of the square is moved. 400,400 lies beyond the diagonal between its
    // neighbours and dents the area, and 300,300 lies exactly on that diagonal; both are accepted.
    // From 700,300 an edge would cross the right side, 500,100 would fall on the next corner, and
    // -1 is outside the cell.
    const struct {
        KXPoint to;
        bool accepted;
    } cases[] = {{{50, 50}, true},    {{400, 400}, true},  {{300, 300}, true}, {{700, 300}, false},
                 {{300, 700}, false}, {{500, 100}, false}, {{-1, 100}, false}};
    for (const auto& [to, accepted] : cases) {
        // An accepted move stays, so each case needs the square again.
        SetSquareArea();
        Drag({100, 100}, to);
        EXPECT_EQ(GetSmartPoints(kDrawSmartArea)[0], accepted ? Units(to.x, to.y) : Units(100, 100));
    }

    // A press outside the area does nothing, while one inside, away from the corners, moves all of
    // it by 20,10.
    Drag({600, 300}, {610, 300});
    Drag({300, 300}, {320, 310});
    EXPECT_EQ(GetSmartPoints(kDrawSmartArea)[2], Units(520, 510));
}

TEST_F(Tools, TheGridSpreadsItsRemainderAndADragPaintsWhatThePressMade)
{
    SetKind(kDrawMotionGrid);
    Resize({10, 10});
    MotionMask mask{};
    mask[0] = {0, 1, 0, 1};
    DrawMotionDetection(1, 4, mask, false);
    // Four columns share ten pixels. The marked cells, 1 and 3, start five pixels apart; columns
    // rounded down to two pixels would put them four apart.
    EXPECT_EQ(Painted(KXEvent::DrawMotionGrid).outlines, (Rects{{3, 1, 4, 10}, {8, 1, 9, 10}}));

    Resize({320, 320});
    // The oversized request is cut to 32 by 32, which makes each cell ten pixels here. The first
    // press turns cell 0 on, so its drag turns cells 0 to 2 on. The second press turns cell 3 off,
    // so its drag clears columns 2 and 3 in rows 0 and 1, leaving 1, 1, 0, 0.
    DrawMotionDetection(1000, 1000, mask, false);
    Drag({5, 5}, {25, 5});
    Drag({35, 5}, {25, 15});
    mask[0] = {1, 1, 0, 0};
    EXPECT_EQ(GetMotionDetection(), mask);
}

TEST_F(Tools, ACoverIsResizedByEachOfItsBorderZonesWithinLimits)
{
    SetKind(kDrawOutlinedCover);
    constexpr KXRect kCover{100, 100, 200, 200};
    // The step is applied to both axes, but a side zone uses only its own axis. A zone reaches six
    // pixels outside the edge: 94 takes the left side, 93 misses. A step of 91 leaves a width of 9
    // and is accepted, 92 would leave 8 and is refused. The last two would put an edge at -1 and
    // at 1025.
    const struct {
        KXPoint from;
        int step;
        KXRect expected;
    } cases[] = {
        {{94, 150}, 10, {110, 100, 200, 200}},
        {{150, 97}, 10, {100, 110, 200, 200}},
        {{205, 150}, 10, {100, 100, 210, 200}},
        {{150, 200}, 10, {100, 100, 200, 210}},
        {{97, 97}, 10, {110, 110, 200, 200}},
        {{203, 97}, 10, {100, 110, 210, 200}},
        {{203, 203}, 10, {100, 100, 210, 210}},
        {{97, 203}, 10, {110, 100, 200, 210}},
        {{150, 150}, 10, {110, 110, 210, 210}},
        {{93, 150}, 10, kCover},
        {{97, 150}, 91, {191, 100, 200, 200}},
        {{97, 150}, 92, kCover},
        {{97, 97}, -101, kCover},
        {{150, 150}, 825, kCover},
    };
    // A drag that misses the cover makes a new one, which comes after it.
    for (const auto& [from, step, expected] : cases) {
        DeleteAllCover();
        DrawAreaCover(-1, Rects{Units(kCover)});
        Drag(from, {from.x + step, from.y + step});
        EXPECT_EQ(CoverRects().front(), Units(expected)) << from.x << ',' << from.y;
    }
}

TEST_F(Tools, CoversAreCreatedUpToTheMaximumAndDeletedOnlyWhenSelected)
{
    SetKind(kDrawFilledCover);
    DrawAreaCover(-1, {});
    // Neither a click nor a drag up and to the left makes a cover, so the delete finds nothing
    // selected.
    Click({10, 10});
    Drag({50, 50}, {20, 20});
    DeleteSelectCover();
    EXPECT_THAT(CoverRects(), IsEmpty());
    EXPECT_EQ(m_coverCount, 0);

    // The fifth drag is refused, since four is the maximum until the page sets more.
    for (const int at : {100, 200, 300, 400, 500})
        Drag({at, at}, {at + 50, at + 50});
    EXPECT_EQ(CoverRects().size(), 4u);

    Click({120, 120});
    // The click selected the first cover. Deleting it also ends the selection, so the second call
    // removes nothing.
    DeleteSelectCover();
    DeleteSelectCover();
    EXPECT_THAT(CoverRects(),
                ElementsAre(Units({200, 200, 250, 250}), Units({300, 300, 350, 350}), Units({400, 400, 450, 450})));
    EXPECT_EQ(m_coverCount, 3);

    // An index beyond the covers selects none and is no error. The page's single cover is painted
    // first, and the three left from the mouse stay.
    DrawAreaCover(INT_MAX, Rects{Units({1, 1, 9, 9})});
    EXPECT_EQ(Painted(KXEvent::DrawCovers).fills,
              (Rects{{1, 1, 9, 9}, {200, 200, 250, 250}, {300, 300, 350, 350}, {400, 400, 450, 450}}));
}

// The page names the count and the selected one; the maximum then lets the mouse add covers beyond the count.
TEST_F(Tools, ThePagesCoversAreDrawnAndSelectedAndRaiseTheMaximumToTheirCount)
{
    SetKind(kDrawOutlinedCover);
    DrawAreaCover(1, Rects{Units({10, 10, 20, 20}), Units({30, 30, 40, 40})});
    EXPECT_THAT(CoverRects(), ElementsAre(Units({10, 10, 20, 20}), Units({30, 30, 40, 40})));
    EXPECT_EQ(m_coverCount, 2);
    // The index counts from 0, so 1 selects the second rectangle and that one goes.
    DeleteSelectCover();
    EXPECT_THAT(CoverRects(), ElementsAre(Units({10, 10, 20, 20})));

    // One cover is left, so only three of these four drags add one.
    for (const int at : {100, 200, 300, 400})
        Drag({at, at}, {at + 50, at + 50});
    EXPECT_EQ(CoverRects().size(), 4u);

    // Index 6 is one past the last of six covers, so the delete has no target. The six replace
    // what was there instead of adding to it.
    DrawAreaCover(6, Rects(6, Units({1, 1, 9, 9})));
    DeleteSelectCover();
    EXPECT_EQ(CoverRects().size(), 6u);
    // Deleting all covers keeps the raised maximum: of the eight drags, six succeed.
    DeleteAllCover();
    for (int at = 100; at < 900; at += 100)
        Drag({at, at}, {at + 50, at + 50});
    EXPECT_EQ(CoverRects().size(), 6u);
    EXPECT_EQ(m_coverCount, 6);
}

TEST_F(Tools, TheSelectionIsDrawnInAnyDirectionAndARightClickClearsIt)
{
    SetKind(kDrawSelection);
    DrawAreaCover(0, Rects{Units({1, 1, 9, 9}), Units({20, 20, 40, 40})});
    // Dragging up and to the left gives a rectangle with ordered edges, and it replaces the two
    // that the page had set.
    Drag({300, 300}, {100, 200});
    EXPECT_THAT(CoverRects(), ElementsAre(Units({100, 200, 300, 300})));
    OnRightClick({});
    EXPECT_THAT(CoverRects(), IsEmpty());
}

TEST_F(Tools, A3DRectangleCountsFromThePictureBetweenItsBars)
{
    SetKind(kDraw3DRect);
    // The paint has to come first, as it tells the tool the picture's size. 400 by 100 fits the
    // cell as 1024 by 256, with bars of 384 pixels above and below, so y 400 becomes 16 and y 1000
    // is limited to 256.
    Painted(KXEvent::Draw3DRect, {400, 100});
    Drag({500, 100}, {600, 500}); // begins on a bar
    Drag({500, 400}, {300, 1000});
    Click({10, 400});
    ASSERT_EQ(m_results.size(), 2u);
    EXPECT_EQ(m_results[0].drawn, (KXRect{300, 16, 500, 256}));
    EXPECT_EQ(m_results[0].direction, 1);
    EXPECT_EQ(m_results[0].picture, (KXRect{0, 0, 1024, 256}));
    // A click reports an empty rectangle at its point, with direction -1.
    EXPECT_EQ(m_results[1].drawn, (KXRect{10, 16, 10, 16}));
    EXPECT_EQ(m_results[1].direction, -1);
    EXPECT_THAT(Painted(KXEvent::Draw3DRect).outlines, IsEmpty());
}

TEST_F(Tools, AMultiPointLineIsBuiltClickByClickUpToTwentyPoints)
{
    // Too many points in one call fail, but a count of 25 without points is accepted and starts a
    // line for the mouse. The right click drops the point placed at 900,900, so the loop starts
    // afresh.
    SetKind(kDrawSmartLineEx);
    EXPECT_EQ(DrawSmartLineEx(1, kBothWays, 25, Points(21)), kFailed);
    ASSERT_EQ(DrawSmartLineEx(1, kBothWays, 25, {}), kOk);
    Click({900, 900});
    OnRightClick({});
    // Clicks 1 to 20 place points at x 40 to 800, and the last two are ignored. The extra release
    // has no press before it and must not add a point.
    for (int click = 1; click <= 22; ++click) {
        Click({click * 40, 100});
        OnMouseUp({click * 40, 100}); // the end of a double click
    }
    // A single point is held at the cell's edge, so the first lands on 0,150 instead of being
    // refused. The second drag takes the line between two points and moves it all by 10,10, which
    // gives 10,160 and 810,110.
    Drag({40, 100}, {-50, 150});
    Drag({420, 105}, {430, 115});

    const Points points = GetSmartPoints(kDrawSmartLineEx);
    ASSERT_EQ(points.size(), 20u);
    EXPECT_EQ(points.front(), Units(10, 160));
    EXPECT_EQ(points.back(), Units(810, 110));
}

TEST_F(Tools, OsdItemsReadBackExactlyUntilTheyAreMoved)
{
    Resize({704, 576});
    SetKind(kDrawTime);
    DrawTime({1000, 1000});
    SetKind(kDrawChannelName);
    DrawChannelName({1001, 1001}, std::wstring(300, L'x'));
    // The time is 19 characters of 6 pixels each, and the 300-character name is cut to 255.
    EXPECT_EQ(Painted(KXEvent::DrawOSD).outlines, (Rects{{85, 70, 85 + 19 * 6, 90}, {86, 70, 86 + 255 * 6, 90}}));

    // The read-back returns the stored units untouched, although the item's pixels were scaled
    // from the old cell: 86,70 becomes 125,124. The drag adds 100 to those pixels, which explains
    // 225,224. Both items lie under the pointer and only the name moves.
    Resize({1024, 1024});
    EXPECT_EQ(GetOSDPosition(kDrawChannelName), (KXPoint{1001, 1001}));
    Drag({130, 130}, {230, 230});
    EXPECT_EQ(GetOSDPosition(kDrawChannelName), Units(225, 224));
    EXPECT_EQ(GetOSDPosition(kDrawTime), (KXPoint{1000, 1000}));

    ClearOSD(kOsdChannelName);
    SetOSDFont(L"", 30);
    RecordingCanvas canvas = Painted(KXEvent::DrawOSD, {512, 512});
    EXPECT_EQ(canvas.outlines.size(), 1u);
    // The size counts in the picture's pixels, so 30 on a 512-pixel picture doubles to 60 in this
    // cell. The width starts from 19 * 15 = 285, doubles to 570, and (570 + 8) / 20 gives 28.
    EXPECT_EQ(canvas.lastFont.height, 60);
    EXPECT_EQ(canvas.lastFont.width, (19 * 15 * 2 + 8) / 20);
    EXPECT_STREQ(canvas.lastFont.face, L"Microsoft YaHei");

    SetOSDFont(L"Liberation Serif", 30);
    EXPECT_STREQ(Painted(KXEvent::DrawOSD, {512, 512}).lastFont.face, L"Liberation Serif");
    // The face name is cut to 63 characters, and size 0 gives the height of 20 without scaling.
    SetOSDFont(std::wstring(100, L'F'), 0);
    canvas = Painted(KXEvent::DrawOSD, {512, 512});
    EXPECT_EQ(std::wstring(canvas.lastFont.face), std::wstring(63, L'F'));
    EXPECT_EQ(canvas.lastFont.height, 20);
}

TEST_F(Tools, TextItemsFollowTheLayoutFlagsAndStillReadBackAsSet)
{
    Resize({1024, 720});
    SetKind(kDrawCharacters);
    // Flag 0x01 moves the text to the left edge and 0x02 to the right, at 1024 - 24 = 1000. 0x0C
    // keeps a band of 92 by 64 free, but only together with one of those, and 0x30 halves it to 46
    // by 32. At y 8000 the text is held at 720 - 64 - 20 = 636.
    const struct {
        unsigned layout;
        int y;
        KXPoint expected;
    } cases[] = {
        {0, 114, {500, 10}},   {0x0C, 114, {500, 10}},  {0x01, 114, {0, 10}},     {0x0D, 114, {92, 64}},
        {0x3D, 114, {46, 32}}, {0x02, 114, {1000, 10}}, {0x0E, 8000, {908, 636}}, {0x0D, 4096, {92, 360}},
    };
    for (const auto& [layout, y, expected] : cases) {
        SetTextLayout(layout);
        DrawCharacter({4001, y}, 2, L"Gate", true);
        EXPECT_EQ(TopLeft(Painted(KXEvent::DrawCharacters).texts.at(L"Gate")), expected) << layout;
        // The layout changes only where the text is painted, not the position that was set.
        EXPECT_EQ(GetSmartPoints(kDrawCharacters)[2], (KXPoint{4001, y}));
    }

    // The text is at 92,360. Moving it up by 350 would end at 10, inside the band of 64, and is
    // refused; moving it by 180 gives y 180, which is 2048 units.
    Drag({100, 370}, {100, 20}); // into the band
    Drag({100, 370}, {100, 190});
    DrawCharacter({0, 0}, 3, L"Other", true);
    // A position of -1,-1 replaces the text and keeps the place it was dragged to.
    DrawCharacter({-1, -1}, 2, L"Yard", true);
    Painted(KXEvent::DrawCharacters);
    EXPECT_EQ(GetSmartPoints(kDrawCharacters)[2], (KXPoint{92 * 8, 2048}));
    // Index 11 is the last one, and the read-back gives all twelve places even when some were not
    // set.
    DrawCharacter({1000, 2000}, 11, L"Last", true);
    const Points all = GetSmartPoints(kDrawCharacters);
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(all[11], (KXPoint{1000, 2000}));
    EXPECT_EQ(DrawCharacter({}, -1, L"", true), kFailed);
    EXPECT_EQ(DrawCharacter({}, 12, L"", true), kFailed);
}

TEST_F(Tools, TheCountersPartsMoveOnlyWhileShownAndKeepTheirUnitsInAnotherSize)
{
    SetKind(kDrawLineCount);
    DrawLineCount(Units(700, 20));
    DrawPeopleCountingRect(Units(100, 300), Units(400, 600));
    Drag({710, 30}, {610, 130});
    EXPECT_EQ(GetOSDPosition(kDrawLineCount), Units(700, 20));

    EnableLineCount(LineCounter::kBox, true);
    EnableLineCount(LineCounter::kPeopleRect, true);
    Drag({710, 30}, {610, 130});
    // The right edge would pass the left one at 100, so the drag is refused. In the next one the
    // corner lands on the pointer itself, 500,200, not at its old place plus the displacement.
    Drag({403, 297}, {50, 200}); // past the opposite edge
    Drag({403, 297}, {500, 200});
    Resize({512, 256});
    EXPECT_EQ(GetOSDPosition(kDrawLineCount), Units(600, 120));
    EXPECT_THAT(GetPeopleCountingRect(), ElementsAre(Units(100, 200), Units(500, 600)));
}

TEST_F(Tools, RequestedBoxesAreDrawnInTurnEvenInsideTheArea)
{
    SetKind(kDrawAreaWithBoxes);
    SetSquareArea();
    DrawMaxObj({}, {});
    SetTips(L"Largest");
    // A drag to the left does not make the requested box, so the request and its tip, a strip 30
    // pixels high at the bottom, remain. The next drag makes the box and removes the tip.
    Drag({300, 300}, {200, 400});
    EXPECT_THAT(Painted(KXEvent::DrawAreaWithBoxes).fills, Contains(KXRect{0, 994, 1024, 1024}));
    Drag({200, 200}, {400, 400});
    EXPECT_EQ(Painted(KXEvent::DrawAreaWithBoxes).texts.count(L"Largest"), 0u);

    DrawMinObj({}, {});
    SetTips(L"Smallest");
    Drag({250, 250}, {300, 300});
    EXPECT_THAT(GetMaxMinObj(), ElementsAre(Units(200, 200), Units(400, 400), Units(250, 250), Units(300, 300)));
    EXPECT_EQ(GetSmartPoints(kDrawAreaWithBoxes)[0], Units(100, 100));
}

TEST_F(Tools, OfTheBoxesAndTheLineUnderThePointerTheOneWithTheNearestCornerMoves)
{
    SetKind(kDrawLineWithBoxes);
    // At 211,211 the first box's corner is 9 pixels away on each axis and the second's 11, so the
    // first moves; at 210,210 they are equal and the second wins. At 165,150 the line's end is 15
    // pixels away, nearer than a corner of the box around it.
    const struct {
        KXPoint from;
        KXPoint max;
        KXPoint min;
        KXPoint line;
    } cases[] = {
        {{211, 211}, {110, 110}, {200, 200}, {150, 150}},
        {{210, 210}, {100, 100}, {210, 210}, {150, 150}}, // a tie
        {{290, 210}, {100, 100}, {210, 210}, {150, 150}},
        {{165, 150}, {100, 100}, {200, 200}, {160, 160}},
        {{202, 202}, {100, 100}, {210, 210}, {150, 150}},
        {{97, 170}, {100, 100}, {200, 200}, {150, 150}}, // a side does not resize
    };
    for (const auto& [from, max, min, line] : cases) {
        DrawSmartLine(1, kBothWays, Units(150, 150), Units(600, 150));
        DrawMaxObj(Units(100, 100), Units(220, 220));
        DrawMinObj(Units(200, 200), Units(300, 300));
        Drag(from, {from.x + 10, from.y + 10});
        EXPECT_EQ(GetMaxMinObj()[0], Units(max.x, max.y)) << from.x;
        EXPECT_EQ(GetMaxMinObj()[2], Units(min.x, min.y)) << from.x;
        EXPECT_EQ(GetSmartPoints(kDrawLineWithBoxes)[0], Units(line.x, line.y)) << from.x;
    }
}

TEST_F(Tools, TheMouseEditsTheGridOnceAfterAForcedSetOrARightClick)
{
    SetKind(kDrawGridWithBoxes);
    DrawMaxObj(Units(100, 100), Units(200, 200));
    // The forced set lets the next drag edit the grid although a box lies under the pointer. The
    // drag after it moves the box by 20, until the right click gives the grid one more turn.
    DrawMotionDetection(2, 2, {}, true);
    Drag({150, 150}, {160, 160});
    Drag({150, 150}, {170, 170});
    EXPECT_EQ(GetMotionDetection()[0][0], 1);
    OnRightClick({});
    Click({150, 150});
    EXPECT_EQ(GetMotionDetection()[0][0], 0);
    EXPECT_EQ(GetMaxMinObj()[0], Units(120, 120));
}

TEST_F(Tools, APaintNeverSeesAHalfMadeShape)
{
    std::atomic<int> paints = 0;
    std::atomic<bool> done = false;
    // Each paint has its own canvas, so the two threads share only the tools.
    std::thread painter([&] {
        for (; !done; ++paints) {
            for (const KXEvent event : {KXEvent::DrawGridWithBoxes, KXEvent::DrawOSD, KXEvent::DrawCharacters})
                Painted(event);
            if (const auto lines = Painted(KXEvent::DrawSmartLineEx).lines; !lines.empty()) {
                // No line at all is fine, since ClearDraw may have just run, but a line with fewer
                // than 20 points would be half made.
                EXPECT_EQ(lines[0].size(), 20u);
            }
            std::this_thread::yield();
        }
    });
    // Runs until both threads have done at least 200 rounds, so that a painter that starts late
    // still overlaps the edits.
    for (int round = 0; round < 200 || paints < 200; ++round) {
        const std::wstring text(size_t(round % 200), L'x');
        for (const int kind : {kDrawChannelName, kDrawCharacters, kDrawGridWithBoxes})
            SetKind(kind);
        DrawSmartLineEx(1, kBothWays, 20, Points(20));
        DrawChannelName({}, text);
        DrawCharacter({}, 0, text, true);
        SetTips(text);
        DrawMotionDetection(32, 32, {}, true);
        Drag({5, 5}, {900, 900});
        ClearDraw();
    }
    // Must come before the join, or the painter would loop for ever.
    done = true;
    painter.join();
}

TEST(RecordTime, ShowsHoursMinutesAndSecondsInsideTheBarsInAFontThatFits)
{
    RecordingCanvas canvas;
    // 3725 is 3600 + 2 * 60 + 5. At height 16 the twelve characters take 96 of the 149 pixels.
    DrawRecordTime(canvas, 3725, {0, 40, 149, 100}, 149);
    EXPECT_EQ(TopLeft(canvas.texts.at(L"REC 01:02:05")), (KXPoint{2, 42}));
    EXPECT_EQ(canvas.lastFont.height, 16);
}

} // namespace
