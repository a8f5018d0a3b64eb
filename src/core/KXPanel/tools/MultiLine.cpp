/*
 * Edits a line of several segments in one of two modes. While m_adding is set, releases append
 * points and the mouse pulls a provisional segment; afterwards a press grabs one point or the
 * whole line, and drags move it. Set chooses the mode, and reaching the maximum or a right click
 * ends the adding.
 */
#include "KXPanel/tools/MultiLine.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kPointReach = 4;
constexpr int kArrowHalfWidth = 3;

bool AreAdjacent(KXPoint a, KXPoint b)
{
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

} // namespace

bool MultiLine::Set(int number, int direction, int maximum, std::vector<KXPoint> points)
{
    const auto limit = size_t(std::clamp(maximum, 0, kMaxLinePoints));
    // Tested before the reset below, so that a refused call leaves the old line and any drag on it
    // as they were.
    if (points.size() > limit)
        return false;

    *this = {};
    m_points = std::move(points);
    m_maximum = limit;
    m_number = number;
    m_direction = direction;
    m_adding = m_points.empty() && limit > 0;
    return true;
}

void MultiLine::Press(KXPoint point)
{
    if (m_adding) {
        // Only the first point is placed by a press. Later ones come from Release, so a press must
        // not add them a second time.
        if (m_points.empty())
            m_points.push_back(m_nextPoint = point);
        return;
    }
    const auto isHit = [point](KXPoint from, KXPoint to) { return IsNearSegment(point, from, to); };
    m_grabbedPoint = FindHandle(m_points, point, kPointReach);
    // Calls isHit for each pair of neighbouring points, that is for each segment. Fewer than two
    // points give no hit.
    m_grabbedWhole = std::adjacent_find(m_points.begin(), m_points.end(), isHit) != m_points.end();
}

void MultiLine::Drag(const MouseDrag& drag)
{
    if (m_adding) {
        m_nextPoint = drag.point;
    } else if (m_grabbedPoint) {
        KXPoint& point = m_points[*m_grabbedPoint];
        point = ClampedInto({point.x + drag.dx, point.y + drag.dy}, KXRect::FromSize(drag.client));
    } else if (m_grabbedWhole) {
        MoveInside(m_points, drag);
    }
}

void MultiLine::Release(KXPoint point)
{
    if (!m_adding)
        return;
    // A plain first click must not leave two points on one spot. Pressed at (50, 50) and released
    // at (51, 50), the line keeps one point; released at (80, 50), it gets its second.
    const bool endsFirstClick = m_points.size() == 1 && AreAdjacent(point, m_points.front());
    if (!endsFirstClick && m_points.size() < m_maximum)
        m_points.push_back(m_nextPoint = point);
    m_adding = m_points.size() < m_maximum;
}

void MultiLine::RightClick()
{
    // The index must go before the points may be cleared, or a following Drag would reach into an
    // empty vector.
    m_grabbedPoint.reset();
    if (m_points.size() == 1)
        m_points.clear();
    else
        m_adding = false;
}

void MultiLine::Rescale(KXSize from, KXSize to)
{
    Scale(m_points, from, to);
    Scale({&m_nextPoint, 1}, from, to);
}

void MultiLine::Draw(Canvas& canvas) const
{
    if (m_points.empty())
        return;

    canvas.Lines(m_points, kShapePen);
    if (m_adding)
        canvas.Lines(std::array{m_points.back(), m_nextPoint}, kShapePen);
    else
        DrawHandles(canvas, m_points);

    DrawNumber(canvas, m_number, {m_points[0].x - 15, m_points[0].y - 20});
    if (m_points.size() > 1)
        DrawDirections(canvas, m_points[0], m_points[1]);
    // The provisional segment gets arrows only once it has a length, since two equal points have
    // no direction.
    if (m_adding && m_nextPoint != m_points.back())
        DrawDirections(canvas, m_points.back(), m_nextPoint);
}

void MultiLine::DrawDirections(Canvas& canvas, KXPoint from, KXPoint to) const
{
    const ArrowTips tips = DrawArrows(canvas, from, to, m_direction, kArrowHalfWidth);
    DrawLabel(canvas, L"A", {tips.a.x - 5, tips.a.y - 5});
    DrawLabel(canvas, L"B", {tips.b.x + 5, tips.b.y + 5});
}
