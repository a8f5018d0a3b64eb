#pragma once

#include "KXPanel/tools/MotionMask.h"
#include "KXPanel/tools/Shapes.h"

// The motion-detection grid, which always spans the whole cell.
class MotionGrid {
public:
    void Set(int rows, int columns, const MotionMask& mask);
    const MotionMask& Mask() const { return m_mask; }

    // Toggles the grid cell under the point. A drag then gives the same value to all that it spans.
    bool Press(KXPoint point, KXSize client);
    void Drag(const MouseDrag& drag);

    void Draw(Canvas& canvas, KXSize client) const;

private:
    KXRect CellRect(int row, int column, KXSize client) const;

    int m_rows = 0;
    int m_columns = 0;
    MotionMask m_mask{};
    uint8_t m_paint = 0;
};
