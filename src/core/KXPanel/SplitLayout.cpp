/*
 * Turns a split number into pane rectangles and spreads the views over pages of them. SetLayout
 * picks a layout and lists its first page; PageDown and PageUp go through TurnTo, which lists the
 * views of a page and has Relayout fill in the rectangles. Generate does the geometry from the
 * split number, the client rectangle and the gap, by dividing the area into equal units and
 * merging some into large panes. The special layout stays outside the paging and is handled apart.
 */
#include "KXPanel/SplitLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace {

// Both lists must stay in ascending order for the binary search in FirstNotBelow: a request of 7
// gives 8, and 300 finds nothing and gives the fallback.
constexpr std::array kLayouts{1, 2, 4, 5, 6, 8, 9, 13, 16, 20, 25, 32, 36, 64, 128, 256};
constexpr std::array kLastPageLayouts{1, 4, 5, 6, 8, 9, 13, 16, 20, 25, 32, 36, 64, 128};
constexpr int kLayoutForTooMany = 128;
constexpr int kSpecialLayoutPanes = 5;

int FirstNotBelow(std::span<const int> layouts, int panes, int otherwise)
{
    const auto found = std::lower_bound(layouts.begin(), layouts.end(), panes);
    return found != layouts.end() ? *found : otherwise;
}

// One direction of a grid: equal units with a gap between and around them.
struct Axis {
    int first = 0;
    int last = 0;
    int gap = 0;
    int count = 0;
    int unit = 0;

    int Start(int index) const { return first + index * (unit + gap); }
    // What the division left over goes to the last unit.
    int End(int index) const { return index == count - 1 ? last : Start(index) + unit; }
};

enum class Rounding { Down, Nearest };

Axis Divide(int from, int to, int gap, int count, Rounding rounding)
{
    // From 0 to 100 with a gap of 2 and 3 units, 92 pixels remain. Down gives units of 30 and a
    // last one of 32; Nearest rounds 30.67 up to 31 and leaves 30 for the last.
    const int space = to - from - (count + 1) * gap;
    const bool roundUp = rounding == Rounding::Nearest && 2 * (space % count) > count;
    return {from + gap, to - gap, gap, count, space / count + (roundUp ? 1 : 0)};
}

// The units that a pane covers.
struct Block {
    int column = 0;
    int row = 0;
    int columns = 1;
    int rows = 1;

    bool Covers(int x, int y) const { return x >= column && x < column + columns && y >= row && y < row + rows; }
};

struct Grid {
    Grid(const KXRect& client, int gap, int side, Rounding rounding = Rounding::Down)
        : across(Divide(client.left, client.right, gap, side, rounding)),
          down(Divide(client.top, client.bottom, gap, side, rounding))
    {
    }

    KXRect Pane(const Block& block) const
    {
        return {across.Start(block.column), down.Start(block.row), across.End(block.column + block.columns - 1),
                down.End(block.row + block.rows - 1)};
    }

    // The large panes, and a pane for each unit that they leave free, in the reading order of their top-left corners.
    CKXRectList Panes(std::initializer_list<Block> large = {}) const
    {
        CKXRectList panes;
        for (int row = 0; row < down.count; ++row) {
            for (int column = 0; column < across.count; ++column) {
                const Block* block = std::find_if(large.begin(), large.end(),
                                                  [&](const Block& each) { return each.Covers(column, row); });
                if (block == large.end())
                    panes.push_back(Pane({column, row}));
                else if (block->column == column && block->row == row)
                    panes.push_back(Pane(*block));
            }
        }
        return panes;
    }

    Axis across;
    Axis down;
};

CKXRectList MakeSquare(const KXRect& client, int gap, int panes)
{
    // The root is cut to an integer, so the count must be a square, as are all the layouts that
    // reach this from Generate.
    return Grid(client, gap, int(std::sqrt(float(panes))), Rounding::Nearest).Panes();
}

// Both panes are equally wide, so an odd pixel stays unused.
CKXRectList MakeLayout2(const KXRect& client, int gap)
{
    const Axis across = Divide(client.left, client.right, gap, 2, Rounding::Down);
    const KXRect first{across.first, client.top + gap, across.first + across.unit, client.bottom - gap};
    return {first, first.Moved(across.unit + gap, 0)};
}

// The large pane does not include the gap between its rows, so all below it moves up by that much.
CKXRectList MakeLayout6(const KXRect& client, int gap)
{
    CKXRectList panes = Grid(client, gap, 3).Panes({{0, 0, 2, 2}});
    // In reading order, pane 0 is the large one, pane 2 the one beside its lower half, and panes
    // from 3 on the bottom row.
    panes[0].bottom -= gap;
    panes[2].bottom -= gap;
    for (KXRect& pane : std::span(panes).subspan(3))
        pane.top -= gap;
    return panes;
}

CKXRectList MakeLayout50(const KXRect& client, int gap)
{
    const Grid grid(client, gap, 3);
    // The view numbers run down the left side first and then down the right column, unlike the
    // reading order of Panes.
    CKXRectList panes{grid.Pane({0, 0, 2, 2}), grid.Pane({0, 2, 2, 1}), grid.Pane({2, 0}), grid.Pane({2, 1}),
                      grid.Pane({2, 2})};
    panes[0].bottom -= gap;
    panes[1].top -= gap;
    return panes;
}

} // namespace

int KX_NormalizeSplitNum(int request)
{
    return FirstNotBelow(kLayouts, request, kLayoutForTooMany);
}

CKXRectList CKXSplitLayout::Generate(int split) const
{
    const auto grid = [this](int side) { return Grid(m_client, m_gap, side); };
    const int layout = split == kSpecialLayout ? split : KX_NormalizeSplitNum(split);
    switch (layout) {
    case 2: return MakeLayout2(m_client, m_gap);
    // The large pane lies below a row of four small ones, so it comes last and shows view 4 on the
    // first page.
    case 5: return grid(4).Panes({{0, 1, 4, 3}});
    case 6: return MakeLayout6(m_client, m_gap);
    case 8: return grid(4).Panes({{0, 0, 3, 3}});
    case 13: return grid(4).Panes({{1, 1, 2, 2}});
    case 20: return grid(6).Panes({{0, 0, 3, 3}, {3, 0, 3, 3}});
    case 32: return grid(7).Panes({{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 3, 3}});
    case 128: return grid(12).Panes({{0, 0, 3, 3}, {3, 0, 3, 3}});
    case kSpecialLayout: return MakeLayout50(m_client, m_gap);
    default: return MakeSquare(m_client, m_gap, layout);
    }
}

const CKXWinRectList& CKXSplitLayout::SetLayout(int split)
{
    m_page = 0;
    m_shrunkLayout = 0;
    m_special = split == kSpecialLayout;
    m_viewsPerPage = m_special ? kSpecialLayoutPanes : KX_NormalizeSplitNum(split);
    m_pageList.clear();
    for (const KXRect& pane : Generate(split))
        m_pageList.push_back({int(m_pageList.size()), pane});
    return m_pageList;
}

int CKXSplitLayout::LastPage() const
{
    // With 9 views and 4 a page, 8 / 4 gives page 2; no views give page 0.
    return m_special ? 0 : std::max(m_totalViews - 1, 0) / m_viewsPerPage;
}

int CKXSplitLayout::PageDown()
{
    if (m_special)
        return 0;
    const int page = std::min(m_page + 1, LastPage());
    const int rest = m_totalViews % m_viewsPerPage;
    // With 15 views and 9 a page, page 1 holds 6 and shrinks to the layout of 6. The value 0 keeps
    // the full layout, also when more than 128 views are left over.
    TurnTo(page, page == LastPage() && rest != 0 ? FirstNotBelow(kLastPageLayouts, rest, 0) : 0);
    return m_page;
}

int CKXSplitLayout::PageUp()
{
    if (m_special)
        return 0;
    TurnTo(std::max(m_page - 1, 0), 0);
    return m_page;
}

void CKXSplitLayout::TurnTo(int page, int shrunkLayout)
{
    m_page = page;
    m_shrunkLayout = shrunkLayout;
    m_pageList.clear();
    // Cuts the last page to the views that exist, where SetLayout would list a number for every
    // pane.
    const int end = std::min((page + 1) * m_viewsPerPage, m_totalViews);
    for (int number = page * m_viewsPerPage; number < end; ++number)
        m_pageList.push_back({number});
    Relayout();
}

void CKXSplitLayout::Relayout()
{
    // Generate must receive 50 here: the 5 that SetLayout stored would select the ordinary layout
    // of 5.
    if (m_special)
        m_viewsPerPage = kSpecialLayout;
    const CKXRectList panes = Generate(m_shrunkLayout > 0 ? m_shrunkLayout : m_viewsPerPage);
    // The two lists may differ in length, as when 7 views share a layout of 8.
    for (size_t i = 0; i < std::min(panes.size(), m_pageList.size()); ++i)
        m_pageList[i].rect = panes[i];
}

const KXRect* CKXSplitLayout::FindPane(int number) const
{
    const auto found = std::find_if(m_pageList.begin(), m_pageList.end(),
                                    [number](const KXWinRect& item) { return item.number == number; });
    return found != m_pageList.end() ? &found->rect : nullptr;
}
