/*
 * Checks the control's drawing tools on the screen and through the page's getters. Tables of cases
 * feed one routine, Drawing::Exercise, which sets a figure by script, looks for its colour, drags
 * it with the mouse, reads it back and repeats the look in another size. The video is a plain
 * blue, so whatever a tool draws stands out from it. Coordinates run to 8192 across a view
 * whatever its size, which is why the values read back must survive a resize. The tests without
 * video cover empty forms, limits on counts and text bitmaps.
 */
#include "e2e/Page.h"
#include "simdevice/Device.h"
#include "support/Clip.h"

#include <filesystem>
#include <set>
#include <sstream>

using namespace test;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace {

// The clip's blue as it arrives on the screen, which is not quite 0, 0, 255.
constexpr Rgb kVideo{0, 15, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};

// One tool: how a page sets it, where it then shows, a drag, and what the page reads back afterwards. In pixels of a
// view of 512 x 512, where each is 16 units.
struct ToolCase {
    const char* name;
    // IStartDraw's number for the tool. Some getters take the same number, so it also appears
    // within get.
    int kind;
    const char* set;
    // Looked for at shownAt before the drag and at shownAfterwardsAt behind it.
    Rgb colour;
    Point shownAt;
    Point from;
    Point to;
    Point shownAfterwardsAt;
    const char* get;
    // Only the beginning of the getter's text, so a row may stop before the empty places that
    // follow.
    const char* expected;
};

// From pixel 100, 100 to 300, 100, as 1600 / 16 is 100. The first case drags it by 20 and 100
// pixels, or 320 and 1600 units, which gives {1920,3200} and {5120,3200}.
constexpr char kSetLine[] = "IDrawSmartLine(0, 1, 0, '1600,1600', '4800,1600')";
constexpr char kSetArea[] = "IDrawSmartArea(0, 1, '{1600,1600},{4800,1600},{4800,4800},{1600,4800}', 4)";
constexpr char kSetCover[] = "IDrawAreaCover(0, 0, 1, '{{1600,1600,3200,3200}}')";
constexpr char kSetBoxes[] = "IDrawMaxObj(0, '3200,3200', '6400,6400'); IDrawMinObj(0, '320,320', '960,960')";
// The larger box after a drag by 40 and 20 pixels: 640 and 320 units are added to both of its
// corners. The smaller box must keep its place.
constexpr char kBoxesMoved[] = "4:{{3840,3520},{7040,6720},{320,320},{960,960}}";

// clang-format off
const ToolCase kShapes[] = {
    {"line", 0, kSetLine, kYellow, {150, 100}, {150, 100}, {170, 200}, {170, 200},
     "IGetSmartPoints(0, 0)", "2:{{1920,3200},{5120,3200}}"},
    {"area", 1, kSetArea, kYellow, {300, 200}, {300, 300}, {400, 300}, {350, 200},
     "IGetSmartPoints(0, 1)", "4:{{1600,1600},{4800,1600},{6400,4800},{1600,4800}}"},
    {"grid", 2, "IDrawMotionDetection(0, 4, 4, '{0001}')", kRed, {385, 60}, {60, 60}, {200, 60}, {129, 60},
     "IGetMotionDetetcion(0)", "{11010000000000000000000000000000},{0000"},
    {"filled cover", 3, kSetCover, kYellow, {150, 150}, {300, 300}, {400, 360}, {350, 330},
     "IGetAreaRect(0)", "2:{{1600,1600,3200,3200},{4800,4800,6400,5760},{0,0,0,0},{0,0,0,0},{0,0,0,0},{0,0,0,0},{0,0,0,0},{0,0,0,0}}"},
    {"outlined cover", 4, kSetCover, kRed, {200, 150}, {203, 150}, {303, 150}, {300, 150},
     "IGetAreaRect(0)", "1:{{1600,1600,4800,3200},{0,0,0,0}"},
    {"selection", 11, kSetCover, kYellow, {100, 150}, {400, 400}, {300, 320}, {300, 350},
     "IGetAreaRect(0)", "1:{{4800,5120,6400,6400},{0,0,0,0}"},
    {"multi-point line", 12, "IDrawSmartLineEx(0, 1, 0, 5, '{1600,1600},{4800,1600},{4800,4800}', 3)", kYellow,
     {300, 250}, {300, 300}, {400, 100}, {350, 100}, "IGetSmartPoints(0, 12)", "3:{{1600,1600},{4800,1600},{6400,1600}}"},
};

// A drag from within a figure moves the whole of it: 40 and 200 pixels take 1600,1600 to
// 2240,4800. The people rectangle is taken by its corner at 300, 300 instead, so only that corner
// moves, from 4800,4800 to 6400,5760.
const ToolCase kTexts[] = {
    {"time", 5, "IDrawTime(0, '{1600,1600}', 0)", kRed, {100, 110}, {110, 110}, {150, 310}, {140, 310},
     "IGetOSDPostion(0, 5)", "{2240,4800}"},
    {"channel name", 6, "IDrawChannelName(0, '{1600,1600}', 'Front door')", kRed, {100, 110}, {110, 110}, {150, 310},
     {140, 310}, "IGetOSDPostion(0, 6)", "{2240,4800}"},
    {"text item", 9, "IDrawCharacter(0, '{1600,1600}', 7, 'Loading bay', 1)", kRed, {100, 110}, {110, 110}, {150, 310},
     {140, 310}, "IGetCharacterPoints(0, 7)", "2240,4800"},
    {"OSD rectangles", 13, "IDrawOSDRect(0, '{{0,0,160,160},{1600,1600,3200,3200}}', 2)", kYellow, {100, 150}, {150, 150},
     {250, 170}, {200, 170}, "IGetSmartRects(0, 13)", "2:{{0,0,160,160},{3200,1920,4800,3520}}"},
    {"counter's box", 7, "IDrawLineCount(0, '1600,1600'); IEnableLineCount(0, 1, 1)", kYellow, {100, 130}, {110, 110},
     {210, 310}, {200, 330}, "IGetOSDPostion(0, 7)", "{3200,4800}"},
    {"people rectangle", 7, "IDrawPeopleCountingRect(0, '3200,3200', '4800,4800'); IEnableLineCount(0, 2, 1)", kYellow,
     {300, 250}, {300, 300}, {400, 360}, {400, 250}, "IDGetPeopleCountingRectPoint(0)", "2:{{3200,3200},{6400,5760}}"},
};

// Tools that combine a figure with the two boxes. The area is dragged from its inside here, so its
// four corners move together by 640 and 320.
const ToolCase kCombined[] = {
    {"line with boxes", 16, kSetBoxes, kGreen, {200, 250}, {300, 300}, {340, 320}, {240, 250}, "IGetMaxMinObj(0)", kBoxesMoved},
    {"area with boxes", 17, kSetArea, kYellow, {300, 150}, {150, 150}, {190, 170}, {340, 150},
     "IGetSmartPoints(0, 17)", "4:{{2240,1920},{5440,1920},{5440,5120},{2240,5120}}"},
    {"grid with boxes", 18, kSetBoxes, kGreen, {200, 250}, {300, 300}, {340, 320}, {240, 250}, "IGetMaxMinObj(0)", kBoxesMoved},
};
// clang-format on

class Drawing : public testing::Test {
protected:
    // Sets the 512 x 512 on which the tables' pixels rest and waits for the video, so that a test
    // begins to draw over a picture. A constructor cannot use ASSERT_TRUE, so a missing picture is
    // reported and the test goes on.
    Drawing()
    {
        m_page.Call("ICreatePanel", 1, 2, true);
        m_page.Call("ISetSize", 512, 512);
        m_page.Call("IStartView", m_device.Url("/mode=real&idc=1&ids=1"), 0);
        EXPECT_TRUE(ScreenShows(m_view.Centre(), kVideo));
    }

    // Inside "with (control)" a script names the control's methods without a prefix. The value of
    // the last statement is what comes back.
    std::string Run(const std::string& script) { return m_page.Eval("with (control) {" + script + "}"); }
    Point At(Point inView) const { return {m_view.x + inView.x, m_view.y + inView.y}; }

    // Somewhere within a few pixels of the point.
    testing::AssertionResult Shows(Rgb colour, Point inView, int reach = 2)
    {
        // A reach of 2 gives a square of 5 x 5 pixels. One pixel of the colour in it is enough, so
        // thin lines need not be hit exactly.
        const Area around{At(inView).x - reach, At(inView).y - reach, 2 * reach + 1, 2 * reach + 1};
        return ScreenShows([&](const Picture& screen) { return screen.Count(colour, around) > 0; });
    }

    testing::AssertionResult ShowsOnlyVideo()
    {
        // Leaves out the last 12 pixels at the right and the bottom. Within the rest, each of the
        // 250,000 pixels must have the video's colour.
        const Area inner{m_view.x, m_view.y, 500, 500};
        return ScreenShows([&](const Picture& screen) { return screen.Count(kVideo, inner) == 500 * 500; });
    }

    void Exercise(const ToolCase& tool)
    {
        SCOPED_TRACE(tool.name);
        m_page.Call("IStartDraw", 0, tool.kind);
        Run(tool.set);
        ASSERT_TRUE(Shows(tool.colour, tool.shownAt));
        Mouse::Drag(At(tool.from), At(tool.to));
        // The control handles the drag in its own time, so the getter is polled until its text
        // begins with the expected one.
        EXPECT_TRUE(m_page.Becomes(std::string("control.") + tool.get + ".indexOf(" + Js(tool.expected) + ")", "0"))
            << Run(tool.get);
        EXPECT_TRUE(Shows(tool.colour, tool.shownAfterwardsAt));

        // Twice the width at the same height, then away from the view and back. The units must not
        // change, while pixels double across only: 170, 200 is looked for at 340, 200.
        Run("ISetSize(1024, 512); IPageDown(); IPageUp()");
        EXPECT_THAT(Run(tool.get), StartsWith(tool.expected));
        EXPECT_TRUE(Shows(tool.colour, {tool.shownAfterwardsAt.x * 2, tool.shownAfterwardsAt.y}));
        // The old size is needed by the next row, and the check makes sure that nothing of this
        // row's figure is left to be mistaken for the next one's.
        Run("ISetSize(512, 512); IClearDraw(0)");
        EXPECT_TRUE(ShowsOnlyVideo());
    }

    sim::Device m_device{sim::Options().Serve(
        1, sim::LoadClip(Clip("-f lavfi -i color=blue:s=160x120:r=25:d=1 -c:v libx264 -g 5 -bf 0", "h264"), 160, 120))};
    Page m_page;
    // Read before the constructor calls ISetSize. At() and ShowsOnlyVideo take only its corner and
    // bring their own measures.
    const Area m_view = m_page.Screen();
};

TEST_F(Drawing, ShapesAreShownDraggedAndReadBackInAnotherSize)
{
    for (const ToolCase& tool : kShapes)
        Exercise(tool);
}

TEST_F(Drawing, TextsAndCountersAreShownDraggedAndReadBackInAnotherSize)
{
    for (const ToolCase& tool : kTexts)
        Exercise(tool);
}

TEST_F(Drawing, CombinedToolsAreShownDraggedAndReadBackInAnotherSize)
{
    for (const ToolCase& tool : kCombined)
        Exercise(tool);
}

// lInitNum selects, lCoverNum counts; the user may then add covers up to four.
TEST_F(Drawing, APagesCoversAreDrawnAsDocumentedAndTheUserAddsUpToTheMaximum)
{
    Run("IStartDraw(0, 3); IDrawAreaCover(0, 0, 2, '{{1600,1600,3200,3200},{4800,4800,6400,6400}}')");
    EXPECT_EQ(Run("IGetAreaRect(0)"), "2:{{1600,1600,3200,3200},{4800,4800,6400,6400},{0,0,0,0},{0,0,0,0},{0,0,0,0},"
                                      "{0,0,0,0},{0,0,0,0},{0,0,0,0}}");
    EXPECT_TRUE(Shows(kYellow, {150, 150}));
    EXPECT_TRUE(Shows(kYellow, {350, 350}));
    // The red marks of the selected cover lie outside its corners.
    EXPECT_TRUE(Shows(kRed, {96, 96}));
    // Takes one screenshot and does not wait, so it must follow a check that has waited for the
    // drawing to appear; otherwise an empty view would pass.
    const auto none = [&](Rgb colour, Point inView) {
        return Screenshot().Count(colour, {At(inView).x - 1, At(inView).y - 1, 3, 3}) == 0;
    };
    // The second cover's corner is at 4800 / 16 = 300, so its marks would lie here. It is not the
    // selected one and has none.
    EXPECT_TRUE(none(kRed, {296, 296}));

    // Three drags over free ground with two covers already there: the first two make the third and
    // fourth cover, and the last one, from 420 to 480, must add nothing.
    for (const int at : {20, 220, 420})
        Mouse::Drag(At({at, 20}), At({at + 60, 60}));
    EXPECT_TRUE(m_page.Becomes("control.IGetAreaRect(0).indexOf('4:')", "0")) << Run("IGetAreaRect(0)");
    EXPECT_THAT(Run("IGetAreaRect(0)"), HasSubstr("{0,0,0,0},{0,0,0,0},{0,0,0,0},{0,0,0,0}}"));
    EXPECT_TRUE(Shows(kYellow, {250, 40}));
    EXPECT_TRUE(none(kYellow, {450, 40}));
}

// Lettering in another font covers other pixels. The overlay is drawn again only with the next picture, and the screen
// may show it later still: under emulation a second may pass, and where the old lettering was and the new is not, the
// popup's transparent pixels go on showing it until the window below is painted. So each font is counted from an empty
// screen, which shows no lettering of any earlier font, and which the name then only adds to.
TEST_F(Drawing, TheChannelNameIsDrawnInTheFontThatThePageNames)
{
    Run("IStartDraw(0, 6)");
    // The name is set at 800 units, or pixel 50, and this area begins 10 pixels before it.
    const Area name{At({40, 40}).x, At({40, 40}).y, 200, 40};
    const auto lettering = [&](const char* font) {
        // A name without letters is not drawn.
        Run("IDrawChannelName(0, '{800,800}', ''); IDrawOSDSetFont(0, " + Js(font) + ", 0)");
        EXPECT_TRUE(ScreenShows([&](const Picture& screen) { return screen.Count(kRed, name) == 0; }));
        Run("IDrawChannelName(0, '{800,800}', 'WWWW iiii')");
        int count = -1;
        // Until two screenshots agree, so that a name that is being drawn is not counted.
        EXPECT_TRUE(ScreenShows([&](const Picture& screen) {
            return std::exchange(count, screen.Count(kRed, name)) == count && count > 0;
        }));
        return count;
    };
    const int mono = lettering("Liberation Mono");
    const int serif = lettering("Liberation Serif");
    EXPECT_NE(mono, serif);
    // Going back to the first font must give the first count again, which shows that the
    // difference above comes from the font and not from chance.
    EXPECT_EQ(lettering("Liberation Mono"), mono);
}

TEST_F(Drawing, TheTipsBarShowsUntilTheRequestedBoxIsDrawn)
{
    // Boxes of no size ask the user to draw them, and the tip stays until that is done. The drag
    // from 200 to 300 pixels then gives 3200 to 4800.
    Run(std::string("IStartDraw(0, 16); IDrawMaxObj(0, '0,0', '0,0'); IDSetDrawTips(0, 'Draw the largest object');") +
        kSetLine);
    ASSERT_TRUE(ScreenShows(At({500, 500}), {153, 181, 199}));
    Mouse::Drag(At({200, 200}), At({300, 300}));
    EXPECT_TRUE(m_page.Becomes("control.IGetMaxMinObj(0)", "4:{{3200,3200},{4800,4800},{0,0},{0,0}}"));
    EXPECT_TRUE(ScreenShows(At({500, 500}), kVideo));
}

TEST_F(Drawing, ALeftward3DDragIsToldToThePageAndTheRecordingTimeShows)
{
    // The tool takes no drag before a picture has told it where the bars are.
    Run("IStartDraw(0, 8)");
    // Drags again until an event comes, so there may be more than one and only the first is
    // compared.
    ASSERT_TRUE(WaitFor([this] {
        Mouse::Drag(At({300, 100}), At({100, 200}));
        return !m_page.Events("I3DInfo").empty();
    }));
    // The drag ran from 300 to 100, yet the rectangle is told from left to right; the direction is
    // what keeps the leftward sense.
    EXPECT_EQ(m_page.Events("I3DInfo").front(), "I3DInfo(screen:512,512|rect:100,100,300,200|direction:1)");

    Run("IStartDraw(0, 10)");
    EXPECT_TRUE(Shows({255, 66, 20}, {14, 14}, 12));
}

TEST(DrawingWithoutVideo, GettersGiveEmptyFormsWithoutAPanelAndHostileCountsAreCut)
{
    Page page;
    EXPECT_EQ(page.Call("IGetSmartPoints", 0, 0), "0:{}");
    EXPECT_THAT(page.Call("IGetAreaRect", 0), StartsWith("0:{{0,0,0,0},"));
    EXPECT_EQ(page.Call("IGetOSDPostion", 0, 5), "{0,0}");
    EXPECT_EQ(page.Call("IGetCharacterPoints", 0, 0), "");
    EXPECT_EQ(page.Call("IGetSystemFonts"), "");
    EXPECT_EQ(page.CallInt("IZoomState", 0), -1);

    page.Call("ICreatePanel", 1, 1, true);
    // A count of 1000 with a single point in the text is cut to 20 points. The covers on the next
    // line are cut to 8 in the same way, and those without text read as zeros.
    page.Call("IDrawSmartLineEx", 0, 1, 0, 1000, "{1,2}", 1000);
    page.Call("IDrawAreaCover", 0, 1000, 1000, "{{0,0,8192,8192}}");
    page.Call("IDrawCharacter", 0, "{1,2}", -1, "text", 1);
    // The selected number was 1000, which is no cover's, so nothing is removed and the count below
    // is still 8.
    page.Call("IDeleteSelectCover", 0);
    EXPECT_EQ(page.ResultOf("IDrawSmartLine", 0, 1, 0, nullptr, nullptr), kSOk);
    EXPECT_THAT(page.Call("IGetSmartPoints", 0, 12), StartsWith("20:"));
    EXPECT_THAT(page.Call("IGetAreaRect", 0), StartsWith("8:{{0,0,8192,8192},{0,0,0,0},"));
    EXPECT_EQ(page.Call("IGetCharacterPoints", 0, -1), "");
    EXPECT_EQ(page.Call("IGetCharacterPoints", 0, 8), "");
    page.Call("IDeleteAllCover", 0);
    EXPECT_THAT(page.Call("IGetAreaRect", 0), StartsWith("0:{{0,0,0,0},"));
}

TEST(DrawingWithoutVideo, AllTwelveTextItemsReadBackTogetherAndTheFirstEightOneByOne)
{
    Page page;
    page.Call("ICreatePanel", 1, 1, true);
    page.Call("IDrawCharacter", 0, "{100,200}", 8, "ninth", 1);
    page.Call("IDrawCharacter", 0, "{300,400}", 11, "last", 1);
    const std::string all = page.Call("IGetSmartPoints", 0, 9);
    EXPECT_THAT(all, StartsWith("12:{"));
    EXPECT_THAT(all, testing::EndsWith(",{100,200},{0,0},{0,0},{300,400}}"));
    // Item 7 exists but was never set and reads as zeros. Item 8 was set, but this getter gives
    // the empty text for it.
    EXPECT_EQ(page.Call("IGetCharacterPoints", 0, 7), "0,0");
    EXPECT_EQ(page.Call("IGetCharacterPoints", 0, 8), "");
}

// Rows and digits beyond 32 are dropped; each row keeps its own.
TEST(DrawingWithoutVideo, AMotionGridOfThirtyThreeByThirtyThreeKeepsEveryRowOfItsFirstThirtyTwo)
{
    std::string grid, expected;
    for (int row = 0; row < 33; ++row) {
        std::string digits;
        // The pattern shifts by one from row to row: 100100, 001001, 010010. A row that was stored
        // in its neighbour's place would therefore show.
        for (int column = 0; column < 33; ++column)
            digits += (row + column) % 3 == 0 ? '1' : '0';
        grid += (row ? ",{" : "{") + digits + "}";
        if (row < 32)
            expected += (row ? ",{" : "{") + digits.substr(0, 32) + "}";
    }
    Page page;
    page.Call("ICreatePanel", 1, 1, true);
    page.Call("IDrawMotionDetection", 0, 33, 33, grid);
    EXPECT_EQ(page.Call("IGetMotionDetetcion", 0), expected);
    // The first row has 41 digits and is cut to 32. The second has two and is filled up with
    // zeros, so nothing of the earlier grid remains in it.
    page.Call("IForceDrawMotionDetection", 0, 32, 32, "{1" + std::string(40, '0') + "},{01}");
    EXPECT_THAT(page.Call("IGetMotionDetetcion", 0), StartsWith("{1" + std::string(31, '0') + "},{01000"));
}

TEST(DrawingWithoutVideo, ATextBitmapIsWhiteOnGreyWithRoomForItsArrowAndAFailedWriteGivesNoPath)
{
    constexpr Rgb kWhite{255, 255, 255};
    Page page;
    page.Call("ICreatePanel", 1, 1, true);
    const std::string fonts = page.Call("IGetSystemFonts");
    EXPECT_THAT(fonts, HasSubstr(","));
    // The added "$" marks the end of the list, so that ",$" finds a trailing comma. Windows puts
    // "@" before the names of fonts for vertical writing, and these must not be listed.
    EXPECT_THAT(fonts + "$", Not(testing::AnyOf(HasSubstr("@"), HasSubstr(",$"))));
    std::set<std::string> families;
    std::istringstream names(fonts);
    for (std::string name; std::getline(names, name, ',');)
        EXPECT_TRUE(families.insert(name).second) << name << " is listed twice";
    EXPECT_TRUE(families.count("Liberation Serif")) << fonts;

    const auto create = [&](const char* text, int direction) {
        // The font does not exist, and a bitmap must come out all the same.
        return page.Call("ICreateTextBmp", "No such font", 40, text, direction, 1, 0, 1, 9, 9);
    };
    const std::string path = NativePath(create("HH", 0));
    const Picture plain = Picture::Load(path);
    ASSERT_EQ(Probe(path, "stream=width,height,pix_fmt"), "145,49,rgb555le");
    EXPECT_GT(plain.Count(kWhite, {0, 0, 40, 49}, 0), 50);
    EXPECT_GT(plain.Count({0, 0, 0}, {0, 0, 40, 49}, 0), 50);
    // Without a direction the right-hand 60 columns, from 85 to 144, hold nothing but the grey
    // ground.
    EXPECT_EQ(plain.Count({197, 197, 197}, {85, 0, 60, 49}, 6), 60 * 49);

    // The new bitmap is read from the path of the first one, so the test relies on the same text
    // being written to the same file. Direction 5 leaves the left 40 columns without white, and 12
    // puts white into the right-hand ones.
    create("HH", 5);
    EXPECT_EQ(Picture::Load(path).Count(kWhite, {0, 0, 40, 49}), 0);
    create("HH", 12);
    EXPECT_GT(Picture::Load(path).Count(kWhite, {85, 0, 60, 49}), 0);

    std::filesystem::remove(path);
    // A folder under the bitmap's name makes the write fail. It lies outside any TempFolder, so it
    // is removed at the end, or it would stand in the way of the next bitmap.
    std::filesystem::create_directory(path);
    EXPECT_EQ(create("HH", 0), "");
    std::filesystem::remove(path);
}

} // namespace
