/*
 * Draws up to two arrows that start at the middle of a segment and stand at right angles to it.
 * The points are worked out for one side and mirrored through the middle for the other.
 */
#include "KXPanel/tools/Arrows.h"

#include "KXPanel/tools/Shapes.h"

#include <algorithm>

namespace {

constexpr int kArrowLength = 45;

// `across` is half of the shaft's width, along the line.
void DrawArrow(Canvas& canvas, KXPoint foot, KXPoint neck, KXPoint tip, KXPoint across)
{
    const auto beside = [across](KXPoint point, int steps) {
        return KXPoint{point.x + steps * across.x, point.y + steps * across.y};
    };
    // Runs up one side to the tip and down the other. The head is twice as wide as the shaft, and
    // the foot stays open.
    const std::array outline{beside(foot, 1),  beside(neck, 1),  beside(neck, 2), tip,
                             beside(neck, -2), beside(neck, -1), beside(foot, -1)};
    canvas.Lines(outline, kShapePen);
}

} // namespace

ArrowTips DrawArrows(Canvas& canvas, KXPoint from, KXPoint to, int direction, int halfWidth)
{
    const KXPoint middle{(from.x + to.x) / 2, (from.y + to.y) / 2};
    const KXPoint half{to.x - middle.x, to.y - middle.y};
    // At least 1, because it is a divisor below and the two ends may coincide.
    const int length = std::max(1, int(Distance(middle, to)));
    // Turns `half` by a right angle and scales it to the arrow's length. From (0, 0) to (100, 0),
    // `half` is (50, 0) and the length 50, so the tip is (50, 45) and its mirror image (50, -45).
    const KXPoint tip{middle.x - half.y * kArrowLength / length, middle.y + half.x * kArrowLength / length};
    const KXPoint neck{(middle.x + tip.x) / 2, (middle.y + tip.y) / 2};
    const KXPoint across{half.x * halfWidth / length, half.y * halfWidth / length};
    const auto mirrored = [middle](KXPoint point) { return KXPoint{2 * middle.x - point.x, 2 * middle.y - point.y}; };

    if (direction == kBothWays || direction == kTowardsA)
        DrawArrow(canvas, middle, neck, tip, across);
    if (direction == kBothWays || direction == kTowardsB)
        DrawArrow(canvas, middle, mirrored(neck), mirrored(tip), across);
    return {tip, mirrored(tip)};
}
