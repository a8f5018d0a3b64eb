#include "KXPanel/tools/Rect3D.h"

#include "kxbase/KXLog.h"

bool Rect3D::Press(KXPoint point)
{
    if (!m_area.Contains(point))
        return false;
    m_first = m_second = point;
    m_direction = kNotMoved;
    return true;
}

void Rect3D::Drag(const MouseDrag& drag)
{
    // Windows also reports moves by nothing.
    if (drag.dx == 0 && drag.dy == 0)
        return;
    m_second = ClampedInto({m_second.x + drag.dx, m_second.y + drag.dy}, m_area);
    m_direction = m_first.x >= m_second.x ? kLeftwards : kRightwards;
}

Rect3D::Result Rect3D::Finish()
{
    KX_Log("======================================> 3Drect  left = %d, top = %d, right = %d, bottom = %d", m_area.left,
           m_area.top, m_area.right, m_area.bottom);
    const Result result{SpanOf(m_first, m_second).Moved(-m_area.left, -m_area.top), m_direction,
                        KXRect::FromSize(m_area.Size())};
    m_first = m_second;
    m_direction = kNotMoved;
    return result;
}

void Rect3D::Draw(Canvas& canvas) const
{
    if (m_first != m_second)
        canvas.Outline(SpanOf(m_first, m_second), kThinRedPen);
}
