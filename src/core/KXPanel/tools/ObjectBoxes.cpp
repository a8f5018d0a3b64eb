/*
 * Manages a maximum and a minimum box that are set by the page or drawn with the mouse. An empty
 * rectangle in Set marks a box as missing, the next press may start creating it, and Drag gives it
 * its shape. Release ends the creating and the resizing but keeps the selection, which Draw marks
 * with filled corners.
 */
#include "KXPanel/tools/ObjectBoxes.h"

#include <utility>

namespace {

constexpr size_t kMaxTipsLength = 1023;
constexpr int kTipsHeight = 30;
constexpr Colour kTipsBackground = 0xC7B599;
constexpr Colour kTipsColour = 0x010101;                                     // black would be transparent
constexpr Font kTipsFont{.face = L"\u5fae\u8f6f\u96c5\u9ed1", .height = 17}; // 微软雅黑
constexpr KXRect kTipPictureInBar{5, 9, 17, 21};
constexpr Pen kBoxPen{kToolGreen, 2};

} // namespace

void ObjectBoxes::Set(Which which, const KXRect& rect)
{
    m_boxes[which].rect = rect;
    m_boxes[which].missing = rect.IsEmpty();
    if (!rect.IsEmpty())
        return;

    m_requested = which;
    Box& other = m_boxes[which == kMax ? kMin : kMax];
    // Resets all but the rectangle of the other box, so at most one box is missing at a time and
    // the other no longer competes for the drag.
    other = {.rect = other.rect};
}

void ObjectBoxes::ForgetMissing()
{
    for (Box& box : m_boxes)
        box.missing = false;
}

void ObjectBoxes::SetTips(std::wstring_view text)
{
    m_tips = text.substr(0, kMaxTipsLength);
}

bool ObjectBoxes::Box::Press(KXPoint point)
{
    Deselect();
    creating = rect.IsEmpty() && missing;
    if (rect.Contains(point)) {
        selected = true;
    } else if (!rect.IsEmpty()) {
        const Edges corner = CornerAt(rect, point);
        selected = corner.Any();
        handle = selected ? corner : BorderZoneAt(rect, point);
    }
    return !IsIdle();
}

void ObjectBoxes::Box::Deselect()
{
    selected = false;
    handle = {};
}

bool ObjectBoxes::Press(KXPoint point)
{
    auto& [max, min] = m_boxes;
    // While tips are up, a press anywhere starts the box asked for last, even on top of an
    // existing one. Drag clears the tips once a box has been drawn, and presses then take the
    // normal way below.
    if (m_requested && !m_tips.empty()) {
        max.Deselect();
        min.Deselect();
        m_boxes[*m_requested].creating = true;
        return true;
    }

    bool hit = max.Press(point);
    // The press that a missing maximum box gets is its own.
    if (std::exchange(max.missing, false))
        min.Deselect();
    else
        hit |= min.Press(point);
    if (max.selected && min.selected)
        (min.DistanceTo(point) <= max.DistanceTo(point) ? max : min).Deselect();
    return hit;
}

void ObjectBoxes::DeselectBeyond(KXPoint point, double distance)
{
    for (Box& box : m_boxes) {
        if (box.selected && box.DistanceTo(point) > distance)
            box.Deselect();
    }
}

void ObjectBoxes::Drag(const MouseDrag& drag)
{
    // The minimum box goes first unless it is idle, which is why Press deselects it when the
    // maximum box is to have the drag.
    Box& box = m_boxes[m_boxes[kMin].IsIdle() ? kMax : kMin];
    if (box.creating) {
        if (const KXRect drawn = RectOf(drag.start, drag.point);
            !drawn.IsEmpty() && IsInside(drag.point, drag.client)) {
            // Reached only while the drawn rectangle has an area and the mouse is inside the cell.
            // Otherwise the last good rectangle stays.
            box.rect = drawn;
            box.selected = true;
            m_tips.clear();
        }
    } else if (box.handle.IsCorner()) {
        ResizeInside(box.rect, box.handle, drag);
    } else if (box.selected) {
        MoveInside(box.rect, drag);
    }
}

void ObjectBoxes::Release()
{
    for (Box& box : m_boxes) {
        box.creating = false;
        box.handle = {};
    }
}

void ObjectBoxes::Rescale(KXSize from, KXSize to)
{
    for (Box& box : m_boxes)
        Scale(box.rect, from, to);
}

void ObjectBoxes::Draw(Canvas& canvas, KXSize client) const
{
    if (!m_tips.empty())
        DrawTips(canvas, client);
    m_boxes[kMax].Draw(canvas, L"Max");
    m_boxes[kMin].Draw(canvas, L"Min");
}

void ObjectBoxes::DrawTips(Canvas& canvas, KXSize client) const
{
    const KXRect bar{0, client.height - kTipsHeight, client.width, client.height};
    canvas.Fill(bar, kTipsBackground);
    // In a cell 240 high the bar begins at 210, which puts the picture at 219 to 231. The text
    // starts at 22, to the right of the picture's edge at 17.
    canvas.TipPicture(kTipPictureInBar.Moved(bar.left, bar.top));
    canvas.Text(m_tips, {bar.left + 22, bar.top + 2, bar.right, bar.bottom}, TextAlign::MiddleLeft, kTipsFont,
                kTipsColour);
}

void ObjectBoxes::Box::Draw(Canvas& canvas, std::wstring_view label) const
{
    if (rect.IsEmpty())
        return;
    canvas.Outline(rect, kBoxPen);
    canvas.Text(label, rect, TextAlign::Centre, {.face = nullptr}, kToolGreen);
    if (!selected)
        return;
    for (const KXPoint corner : CornersOf(rect))
        canvas.Fill(SquareAround(corner, kBorderReach), kToolGreen);
}
