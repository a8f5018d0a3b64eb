#include "KXPanel/tools/Shapes.h"

#include "KXPanel/PanelGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double kSegmentReach = 10;
constexpr int kMinimumSide = 9;
constexpr int kHandleReach = 4;
constexpr int kOuterHandleSize = 5;
constexpr Font kLabelFont{.height = 18};

// The step that brings the span from `low` to `high` between the limits; the lower limit wins.
int ShiftBetween(int low, int high, int lowLimit, int highLimit)
{
    return std::max(lowLimit - low, std::min(0, highLimit - high));
}

} // namespace

KXRect SpanOf(KXPoint a, KXPoint b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

std::array<KXPoint, 4> CornersOf(const KXRect& rect)
{
    return {{TopLeft(rect), {rect.right, rect.top}, BottomRight(rect), {rect.left, rect.bottom}}};
}

bool IsInside(KXPoint point, KXSize client)
{
    return point.x >= 0 && point.x <= client.width && point.y >= 0 && point.y <= client.height;
}

KXPoint ClampedInto(KXPoint point, const KXRect& area)
{
    return TopLeft(ShiftedInto(RectOf(point, point), area));
}

KXRect ShiftedInto(const KXRect& rect, const KXRect& area)
{
    return rect.Moved(ShiftBetween(rect.left, rect.right, area.left, area.right),
                      ShiftBetween(rect.top, rect.bottom, area.top, area.bottom));
}

double Distance(KXPoint a, KXPoint b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

double DistanceToNearest(KXPoint point, std::span<const KXPoint> others)
{
    double nearest = std::numeric_limits<double>::max();
    for (const KXPoint other : others)
        nearest = std::min(nearest, Distance(point, other));
    return nearest;
}

bool IsNearSegment(KXPoint point, KXPoint from, KXPoint to)
{
    return Distance(point, from) + Distance(point, to) < 2 * std::hypot(Distance(from, to) / 2, kSegmentReach) + 1;
}

std::optional<size_t> FindHandle(std::span<const KXPoint> points, KXPoint point, int reach)
{
    for (size_t index = 0; index < points.size(); ++index) {
        if (SquareAround(points[index], reach).Contains(point))
            return index;
    }
    return std::nullopt;
}

void MoveInside(std::span<KXPoint> points, const MouseDrag& drag)
{
    const auto moved = [&](KXPoint point) { return KXPoint{point.x + drag.dx, point.y + drag.dy}; };
    if (std::all_of(points.begin(), points.end(), [&](KXPoint point) { return IsInside(moved(point), drag.client); }))
        std::transform(points.begin(), points.end(), points.begin(), moved);
}

void MoveInside(KXRect& rect, const MouseDrag& drag)
{
    std::array corners{TopLeft(rect), BottomRight(rect)};
    MoveInside(corners, drag);
    rect = RectOf(corners[0], corners[1]);
}

void Scale(std::span<KXPoint> points, KXSize from, KXSize to)
{
    for (KXPoint& point : points)
        point = KX_ScalePoint(point, from, to);
}

void Scale(KXRect& rect, KXSize from, KXSize to)
{
    rect = RectOf(KX_ScalePoint(TopLeft(rect), from, to), KX_ScalePoint(BottomRight(rect), from, to));
}

KXRect Edges::Moved(KXRect rect, int dx, int dy) const
{
    return {rect.left + (left ? dx : 0), rect.top + (top ? dy : 0), rect.right + (right ? dx : 0),
            rect.bottom + (bottom ? dy : 0)};
}

Edges EdgesBeyond(const KXRect& rect, KXPoint point)
{
    return {point.x < rect.left, point.y < rect.top, point.x >= rect.right, point.y >= rect.bottom};
}

Edges BorderZoneAt(const KXRect& rect, KXPoint point)
{
    return !rect.IsEmpty() && rect.Inflated(kBorderReach).Contains(point) ? EdgesBeyond(rect, point) : Edges();
}

Edges CornerAt(const KXRect& rect, KXPoint point)
{
    static constexpr Edges kCorners[] = {{.left = true, .top = true},
                                         {.top = true, .right = true},
                                         {.right = true, .bottom = true},
                                         {.left = true, .bottom = true}};
    const auto corner = FindHandle(CornersOf(rect), point, kBorderReach);
    return corner ? kCorners[*corner] : Edges();
}

void ResizeInside(KXRect& rect, Edges edges, const MouseDrag& drag)
{
    const KXRect next = edges.Moved(rect, drag.dx, drag.dy);
    const bool leaves = (edges.left && next.left < 0) || (edges.top && next.top < 0) ||
                        (edges.right && next.right > drag.client.width) ||
                        (edges.bottom && next.bottom > drag.client.height);
    const bool tooSmall = ((edges.left || edges.right) && next.Width() < kMinimumSide) ||
                          ((edges.top || edges.bottom) && next.Height() < kMinimumSide);
    if (!leaves && !tooSmall)
        rect = next;
}

void DrawHandles(Canvas& canvas, std::span<const KXPoint> points)
{
    for (const KXPoint point : points)
        canvas.Fill(SquareAround(point, kHandleReach), kToolRed);
}

void DrawOuterHandles(Canvas& canvas, const KXRect& rect, Colour colour)
{
    const KXRect places{rect.left - kBorderReach, rect.top - kBorderReach, rect.right + 1, rect.bottom + 1};
    for (const KXPoint place : CornersOf(places))
        canvas.Fill(KXRect::FromSize({kOuterHandleSize, kOuterHandleSize}).Moved(place.x, place.y), colour);
}

void DrawLabel(Canvas& canvas, std::wstring_view text, KXPoint at)
{
    canvas.TextAt(text, at, kLabelFont, kToolRed);
}

void DrawNumber(Canvas& canvas, int number, KXPoint at)
{
    DrawLabel(canvas, std::to_wstring(number).insert(0, 1, L'#'), at);
}
