/*
 * Joins three parts that are shown, hit and dragged independently: a line owned by the caller, a
 * box whose size follows the cell, and a rectangle. Press records what was grabbed, and Drag moves
 * those grabbed parts that are also shown, so one drag may move several at once.
 */
#include "KXPanel/tools/LineCounter.h"

namespace {

constexpr Font kBoxFont{.height = 16};

} // namespace

void LineCounter::Show(int part, bool shown)
{
    if (part >= kLine && part <= kPeopleRect)
        m_shown[part] = shown;
}

KXRect LineCounter::Box(KXSize client) const
{
    // Only the corner is stored. In a cell of 640 by 480 the box is 160 by 60, which is why
    // Rescale has no size to adjust.
    return KXRect::FromSize({client.width / 4, client.height / 8}).Moved(m_boxCorner.x, m_boxCorner.y);
}

bool LineCounter::Press(KXPoint point, KXSize client, SmartLine& line)
{
    m_boxGrabbed = VisibleBox(client).Contains(point);
    m_peopleCorner = CornerAt(m_peopleRect, point);
    m_peopleSelected = m_peopleCorner.Any() || m_peopleRect.Contains(point);
    // The line comes first because || stops at the first true operand. Placed later, the line
    // would miss presses that hit another part and keep its former grab.
    return line.Press(point) || m_boxGrabbed || m_peopleSelected;
}

void LineCounter::Drag(const MouseDrag& drag, SmartLine& line)
{
    if (m_boxGrabbed && m_shown[kBox]) {
        // From where it is seen, or a box that was set beyond the edge could never be moved.
        KXRect box = VisibleBox(drag.client);
        MoveInside(box, drag);
        m_boxCorner = TopLeft(box);
    }
    if (m_shown[kLine])
        line.Drag(drag);
    if (m_peopleSelected && m_shown[kPeopleRect] && IsInside(drag.point, drag.client))
        DragPeopleRect(drag);
}

void LineCounter::DragPeopleRect(const MouseDrag& drag)
{
    if (!m_peopleCorner.Any())
        return MoveInside(m_peopleRect, drag);

    KXRect next = m_peopleRect;
    (m_peopleCorner.left ? next.left : next.right) = drag.point.x;
    (m_peopleCorner.top ? next.top : next.bottom) = drag.point.y;
    // A corner pulled past the opposite one is refused as a whole. With left 10 and right 50,
    // dragging the left side to 60 gives a width of -10, so the rectangle stays as it was; a width
    // of 0 is accepted.
    if (next.Width() >= 0 && next.Height() >= 0)
        m_peopleRect = next;
}

void LineCounter::Rescale(KXSize from, KXSize to)
{
    Scale({&m_boxCorner, 1}, from, to);
    Scale(m_peopleRect, from, to);
}

void LineCounter::Draw(Canvas& canvas, KXSize client, const SmartLine& line) const
{
    if (m_shown[kBox]) {
        const KXRect box = VisibleBox(client);
        canvas.Outline(box, kShapePen);
        canvas.TextAt(L"#OSD#", {box.left + box.Width() / 3, box.top + box.Height() / 3}, kBoxFont, kToolYellow);
    }
    if (m_shown[kLine])
        line.DrawAsCountingLine(canvas);
    if (m_shown[kPeopleRect] && !m_peopleRect.IsEmpty()) {
        canvas.Outline(m_peopleRect, kShapePen);
        if (m_peopleSelected)
            DrawOuterHandles(canvas, m_peopleRect, kToolYellow);
    }
}
