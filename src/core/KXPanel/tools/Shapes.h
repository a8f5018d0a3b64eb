// The geometry that the tools share, in a cell's client pixels.
#pragma once

#include "KXPanel/ViewTool.h"
#include "KXPanel/tools/Canvas.h"

#include <array>
#include <optional>

inline KXPoint TopLeft(const KXRect& rect)
{
    return {rect.left, rect.top};
}

inline KXPoint BottomRight(const KXRect& rect)
{
    return {rect.right, rect.bottom};
}

inline KXRect RectOf(KXPoint topLeft, KXPoint bottomRight)
{
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

inline KXRect SquareAround(KXPoint centre, int reach)
{
    return RectOf(centre, centre).Inflated(reach);
}

// Between two opposite corners, in any order.
KXRect SpanOf(KXPoint a, KXPoint b);
// Clockwise from the top left.
std::array<KXPoint, 4> CornersOf(const KXRect& rect);

// Here the right and bottom edges count as inside.
bool IsInside(KXPoint point, KXSize client);
KXPoint ClampedInto(KXPoint point, const KXRect& area);
KXRect ShiftedInto(const KXRect& rect, const KXRect& area);

double Distance(KXPoint a, KXPoint b);
double DistanceToNearest(KXPoint point, std::span<const KXPoint> others);
// Within a thin ellipse around the segment.
bool IsNearSegment(KXPoint point, KXPoint from, KXPoint to);
// The first of the points whose square holds `point`.
std::optional<size_t> FindHandle(std::span<const KXPoint> points, KXPoint point, int reach);

// A step that would take anything out of the cell is ignored as a whole.
void MoveInside(std::span<KXPoint> points, const MouseDrag& drag);
void MoveInside(KXRect& rect, const MouseDrag& drag);

void Scale(std::span<KXPoint> points, KXSize from, KXSize to);
void Scale(KXRect& rect, KXSize from, KXSize to);

// The edges of a rectangle that the mouse holds: one for a side, two for a corner.
struct Edges {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;

    bool Any() const { return left || top || right || bottom; }
    bool IsCorner() const { return (left || right) && (top || bottom); }
    KXRect Moved(KXRect rect, int dx, int dy) const;
};

inline constexpr int kBorderReach = 6;

// The edges that a point lies beyond; none for a point inside.
Edges EdgesBeyond(const KXRect& rect, KXPoint point);
// The same, but only within kBorderReach of the rectangle.
Edges BorderZoneAt(const KXRect& rect, KXPoint point);
// The corner within kBorderReach, inside or outside.
Edges CornerAt(const KXRect& rect, KXPoint point);
// Ignores a step that would take an edge out of the cell, or too near the opposite one.
void ResizeInside(KXRect& rect, Edges edges, const MouseDrag& drag);

// The red squares on the points of a line or an area.
void DrawHandles(Canvas& canvas, std::span<const KXPoint> points);
// Small squares just outside the corners of a selected rectangle.
void DrawOuterHandles(Canvas& canvas, const KXRect& rect, Colour colour);
// The red lettering of lines and areas.
void DrawLabel(Canvas& canvas, std::wstring_view text, KXPoint at);
void DrawNumber(Canvas& canvas, int number, KXPoint at);
