#include "KXPanel/tools/SmartArea.h"

#include <algorithm>

namespace {

using Quadrilateral = std::array<KXPoint, 4>;

constexpr int kCornerReach = 8;

// Its sign tells which way the path through the three points turns.
int64_t Turn(KXPoint before, KXPoint at, KXPoint after)
{
    return int64_t(at.x - before.x) * (after.y - at.y) - int64_t(at.y - before.y) * (after.x - at.x);
}

bool IsValid(const Quadrilateral& corners)
{
    int straight = 0;
    int negative = 0;
    for (size_t index = 0; index < corners.size(); ++index) {
        if (std::count(corners.begin(), corners.end(), corners[index]) > 1)
            return false;
        const int64_t turn = Turn(corners[(index + 3) % 4], corners[index], corners[(index + 1) % 4]);
        straight += turn == 0;
        negative += turn < 0;
    }
    return straight == 1 || (straight == 0 && (negative <= 1 || negative == 4));
}

// By the number of edges that a ray to the right crosses.
bool Encloses(const Quadrilateral& corners, KXPoint point)
{
    bool inside = false;
    KXPoint from = corners.back();
    for (const KXPoint to : corners) {
        if ((from.y > point.y) != (to.y > point.y) && (Turn(from, to, point) > 0) == (to.y > from.y))
            inside = !inside;
        from = to;
    }
    return inside;
}

} // namespace

void SmartArea::Set(int number, std::span<const KXPoint> points)
{
    m_number = number;
    std::copy_n(points.begin(), std::min(points.size(), m_corners.size()), m_corners.begin());
}

bool SmartArea::Press(KXPoint point)
{
    m_grabbedCorner = FindHandle(m_corners, point, kCornerReach);
    m_grabbedWhole = !m_grabbedCorner && Encloses(m_corners, point);
    return IsGrabbed();
}

void SmartArea::Drag(const MouseDrag& drag)
{
    if (m_grabbedWhole) {
        MoveInside(m_corners, drag);
    } else if (m_grabbedCorner) {
        Quadrilateral next = m_corners;
        MoveInside({&next[*m_grabbedCorner], 1}, drag);
        if (IsValid(next))
            m_corners = next;
    }
}

void SmartArea::Release()
{
    m_grabbedCorner.reset();
    m_grabbedWhole = false;
}

void SmartArea::Draw(Canvas& canvas) const
{
    if (m_number == 0)
        return;
    const auto& [a, b, c, d] = m_corners;
    canvas.Lines(std::array{a, b, c, d, a}, kShapePen);
    if (IsGrabbed())
        DrawHandles(canvas, m_corners);
    DrawNumber(canvas, m_number, {(a.x + b.x + c.x + d.x) / 4 - 20, (a.y + b.y + c.y + d.y) / 4 - 10});
}
