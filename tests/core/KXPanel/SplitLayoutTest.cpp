/*
 * Checks how the split view divides its client area into panes and pages through the views. The
 * Layout helper builds a layout ready for use, Numbers lists the views on the current page, and
 * Overlap supports the check that panes tile the area. Page changes return the new page, and after
 * a change of area or page the panes are placed again by Relayout.
 */
#include "KXPanel/SplitLayout.h"
#include "support/Geometry.h"

#include <gtest/gtest.h>

namespace {

CKXSplitLayout Layout(int views, int split, KXRect client = {0, 0, 1000, 800})
{
    CKXSplitLayout layout(views);
    // The area is set first, because SetLayout then places the panes and the helper calls no
    // Relayout.
    layout.SetClientRect(client);
    layout.SetLayout(split);
    return layout;
}

// The view numbers start at 0 and run on over the pages, so they tell which page is shown.
std::vector<int> Numbers(const CKXSplitLayout& layout)
{
    std::vector<int> numbers;
    for (const KXWinRect& item : layout.PageList())
        numbers.push_back(item.number);
    return numbers;
}

bool Overlap(const KXRect& a, const KXRect& b)
{
    // Right and bottom edges are outside a rectangle, so two that merely touch don't overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

TEST(SplitLayout, RoundsARequestUpToALayout)
{
    // Requests below 1 give one pane, and those above 256 fall back to 128. 37 goes straight to 64
    // and passes over layout 50.
    const std::map<int, int> cases{{-3, 1},  {0, 1},   {3, 4},   {7, 8},    {10, 13},   {14, 16},   {21, 25},
                                   {33, 36}, {37, 64}, {55, 64}, {65, 128}, {129, 256}, {256, 256}, {300, 128}};
    for (const auto& [request, layout] : cases)
        EXPECT_EQ(KX_NormalizeSplitNum(request), layout) << request;
}

TEST(SplitLayout, EveryLayoutTilesTheClientAreaWithAGapAroundEachPane)
{
    for (const KXRect client : {KXRect{0, 0, 1000, 800}, KXRect{-40, 17, 1877, 1096}}) {
        for (const int split : {1, 2, 4, 5, 6, 8, 9, 13, 16, 20, 25, 32, 36, 50, 64, 128, 256}) {
            SCOPED_TRACE(split);
            const CKXRectList panes = Layout(1, split, client).Generate(split);
            ASSERT_EQ(int(panes.size()), split == kSpecialLayout ? 5 : split);

            const KXRect inside = client.Inflated(-2);
            int covered = 0;
            for (const KXRect& pane : panes) {
                EXPECT_TRUE(inside.Contains({pane.left, pane.top}) &&
                            inside.Contains({pane.right - 1, pane.bottom - 1}));
                // Grown by two pixels, a pane may meet only itself, so the count of 1 proves the
                // gap to its neighbours.
                const auto touches = [&](const KXRect& other) { return Overlap(pane.Inflated(2), other); };
                EXPECT_EQ(std::count_if(panes.begin(), panes.end(), touches), 1);
                // Each pane is counted with a gap at its right and bottom. A single pane in 1000
                // by 800 is 996 by 796, which gives 998 * 798, the area less 2 each way. With no
                // overlaps, an equal sum means that nothing is left uncovered.
                covered += (pane.Width() + 2) * (pane.Height() + 2);
            }
            // Layout 2 leaves an odd column unused.
            const int width = client.Width() - 2 - (split == 2 ? client.Width() % 2 : 0);
            EXPECT_EQ(covered, width * (client.Height() - 2));
        }
    }
}

TEST(SplitLayout, PutsPanesWhereTheyBelong)
{
    // In layout 9 the four gaps leave 992 of 1000 pixels, so the columns are 331, 331 and 330
    // wide: the first panes take the remainder.
    const struct {
        int split;
        size_t pane;
        KXRect expected;
    } cases[] = {
        {9, 0, {2, 2, 333, 266}},     {9, 4, {335, 268, 666, 532}},  {9, 8, {668, 534, 998, 798}},
        {16, 0, {2, 2, 249, 199}},    {2, 1, {501, 2, 998, 798}},    {5, 4, {2, 201, 998, 798}},
        {6, 0, {2, 2, 664, 530}},     {6, 2, {666, 268, 998, 530}},  {6, 4, {334, 532, 664, 798}},
        {8, 3, {749, 400, 998, 597}}, {13, 5, {251, 201, 747, 597}}, {13, 8, {749, 400, 998, 597}},
        {20, 1, {500, 2, 998, 399}},  {32, 8, {2, 230, 284, 456}},   {32, 9, {286, 230, 710, 570}},
        {32, 14, {2, 458, 142, 570}}, {128, 8, {500, 68, 581, 132}}, {128, 20, {2, 200, 83, 264}},
        {50, 0, {2, 2, 664, 530}},    {50, 1, {2, 532, 664, 798}},   {50, 3, {666, 268, 998, 532}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(Layout(1, each.split).PageList().at(each.pane).rect, each.expected) << each.split << '/' << each.pane;
}

TEST(SplitLayout, ShrinksALastPageThatIsNotFullButNeverToTwoPanes)
{
    CKXSplitLayout layout = Layout(11, 9);
    // Eleven views fill two pages of nine, so the second call stays on page 1.
    EXPECT_EQ(layout.PageDown(), 1);
    EXPECT_EQ(layout.PageDown(), 1);
    EXPECT_EQ(Numbers(layout), (std::vector{9, 10}));
    layout.SetClientRect({0, 0, 406, 206});
    layout.Relayout();
    // Two views are left and a grid of two by two is used for them: (406 - 6) / 2 = 200 and (206 -
    // 6) / 2 = 100, which puts view 10 at the top right.
    EXPECT_EQ(*layout.FindPane(10), (KXRect{204, 2, 404, 102}));
    EXPECT_FALSE(layout.FindPane(0));

    EXPECT_EQ(layout.PageUp(), 0);
    EXPECT_EQ(layout.PageUp(), 0);
    layout.Relayout();
    // Back on a full page, Relayout returns to nine panes; the smaller grid was for the last page
    // alone.
    EXPECT_EQ(*layout.FindPane(8), layout.Generate(9)[8]);

    CKXSplitLayout full = Layout(12, 4);
    // Twelve views make exactly three pages of four, so there is no empty fourth page.
    for (const int page : {1, 2, 2})
        EXPECT_EQ(full.PageDown(), page);
    EXPECT_EQ(Numbers(full), (std::vector{8, 9, 10, 11}));
}

TEST(SplitLayout, TheSpecialLayoutNeverPagesAndSurvivesARelayout)
{
    CKXSplitLayout layout = Layout(16, kSpecialLayout);
    const CKXWinRectList before = layout.PageList();
    // Five panes are on the page at first. After Relayout the call returns the layout's own number
    // instead, while the panes and their views stay the same.
    EXPECT_EQ(layout.ViewsPerPage(), 5);
    EXPECT_EQ(layout.PageDown(), 0);
    layout.Relayout();
    EXPECT_EQ(layout.ViewsPerPage(), kSpecialLayout);
    EXPECT_EQ(layout.PageList(), before);
}
