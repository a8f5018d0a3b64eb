#pragma once

#include "KXPanel/tools/Canvas.h"

// Which ways a line may be crossed, as the page numbers them.
enum LineDirection : int { kBothWays = 0, kTowardsB = 1, kTowardsA = 2 };

// Where the arrows end, whether they are drawn or not.
struct ArrowTips {
    KXPoint a;
    KXPoint b;
};

// Draws the direction's arrows at right angles to the middle of a segment.
ArrowTips DrawArrows(Canvas& canvas, KXPoint from, KXPoint to, int direction, int halfWidth);
