#pragma once

#include "KXPanel/tools/Shapes.h"

// Any other number is the centre.
enum PipCorner : int { kPipTopLeft = 0, kPipTopRight = 1, kPipBottomRight = 2, kPipBottomLeft = 3 };

// Where a picture-in-picture window lies in its cell. It keeps its share of the cell when that is resized.
class PipPlacement {
public:
    // The ratio is that of each side; one outside [0, 1) is taken as a quarter.
    PipPlacement(KXSize client, double ratio, int corner);

    KXRect RectIn(KXSize client) const;
    // The edges that a point of the cell would resize; none where it would move the window, and outside it.
    Edges ZoneAt(KXPoint point, KXSize client) const;
    // The window stays inside the cell, and cannot be made smaller than a sixth of it.
    void Drag(Edges zone, int dx, int dy, KXSize client);

private:
    KXRect m_rect;
    KXSize m_client; // that m_rect was measured in
};
