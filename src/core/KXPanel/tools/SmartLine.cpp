#include "KXPanel/tools/SmartLine.h"

namespace {

constexpr int kEndReach = 8;
constexpr int kArrowHalfWidth = 6;

} // namespace

void SmartLine::Set(int number, int direction, KXPoint first, KXPoint second)
{
    m_number = number;
    m_direction = direction;
    m_points = {first, second};
}

bool SmartLine::Press(KXPoint point)
{
    if (const auto end = FindHandle(m_points, point, kEndReach))
        m_grabbed = *end == 0 ? Part::First : Part::Second;
    else
        m_grabbed = IsNearSegment(point, m_points[0], m_points[1]) ? Part::Whole : Part::None;
    return IsGrabbed();
}

void SmartLine::Drag(const MouseDrag& drag)
{
    const std::span<KXPoint> points = m_points;
    switch (m_grabbed) {
    case Part::First: MoveInside(points.first(1), drag); break;
    case Part::Second: MoveInside(points.last(1), drag); break;
    case Part::Whole: MoveInside(points, drag); break;
    case Part::None: break;
    }
}

// A line without length would have no direction for its arrows.
std::array<KXPoint, 2> SmartLine::VisiblePoints() const
{
    const KXPoint first = m_points[0];
    return {first, first == m_points[1] ? KXPoint{first.x + 2, first.y + 2} : m_points[1]};
}

ArrowTips SmartLine::DrawWithArrows(Canvas& canvas) const
{
    const auto points = VisiblePoints();
    canvas.Lines(points, kShapePen);
    return DrawArrows(canvas, points[0], points[1], m_direction, kArrowHalfWidth);
}

void SmartLine::Draw(Canvas& canvas) const
{
    if (m_number == 0)
        return;
    const ArrowTips tips = DrawWithArrows(canvas);
    const auto points = VisiblePoints();
    if (m_grabbed == Part::Second || m_grabbed == Part::Whole)
        DrawHandles(canvas, points);
    DrawNumber(canvas, m_number, {points[1].x - 15, points[1].y - 24});
    DrawLabel(canvas, L"A", {tips.a.x - 5, tips.a.y + 5});
    DrawLabel(canvas, L"B", {tips.b.x + 5, tips.b.y + 5});
}

void SmartLine::DrawAsCountingLine(Canvas& canvas) const
{
    if (m_points[0] == KXPoint() && m_points[1] == KXPoint())
        return;
    DrawWithArrows(canvas);
    DrawHandles(canvas, VisiblePoints());
}
