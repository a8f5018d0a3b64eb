/*
 * Holds a mask of grid cells and edits it with the mouse. Press toggles one cell and remembers the
 * value it got, and Drag writes that value to the cells in the rectangle between the start and the
 * mouse. Cell rectangles are computed from the client size each time, so a resize needs no
 * rescaling here.
 */
#include "KXPanel/tools/MotionGrid.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint8_t kOff = 0;
constexpr uint8_t kOn = 1;

// A span without width or height, as a drag along one row has, still meets what it passes through.
bool Meets(const KXRect& span, const KXRect& cell)
{
    return span.left < cell.right && span.right >= cell.left && span.top < cell.bottom && span.bottom >= cell.top;
}

} // namespace

void MotionGrid::Set(int rows, int columns, const MotionMask& mask)
{
    // Keeps the loops below inside the fixed array of the mask. The mask itself is stored whole,
    // including what lies outside the grid.
    m_rows = std::clamp(rows, 0, kMaxGridSide);
    m_columns = std::clamp(columns, 0, kMaxGridSide);
    m_mask = mask;
}

KXRect MotionGrid::CellRect(int row, int column, KXSize client) const
{
    // Multiplying before dividing spreads the remainder over the grid. With a width of 100 and 32
    // columns, column 31 starts at 96, not at 31 * 3 = 93. The divisors cannot be zero, as the
    // callers' loops do not run for an empty grid.
    const int left = column * client.width / m_columns;
    const int top = row * client.height / m_rows;
    return {left + 1, top + 1, left + client.width / m_columns, top + client.height / m_rows};
}

bool MotionGrid::Press(KXPoint point, KXSize client)
{
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            uint8_t& value = m_mask[row][column];
            // Values above kOn are not toggled by a press.
            if (value <= kOn && CellRect(row, column, client).Contains(point)) {
                value = m_paint = value == kOn ? kOff : kOn;
                return true;
            }
        }
    }
    return m_rows == 0 && m_columns == 0;
}

void MotionGrid::Drag(const MouseDrag& drag)
{
    const KXRect span = SpanOf(drag.start, drag.point);
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            if (Meets(span, CellRect(row, column, drag.client)))
                m_mask[row][column] = m_paint;
        }
    }
}

void MotionGrid::Draw(Canvas& canvas, KXSize client) const
{
    std::vector<KXRect> cells;
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            if (m_mask[row][column] == kOn)
                cells.push_back(CellRect(row, column, client));
        }
    }
    canvas.Outlines(cells, kThinRedPen);
}
