/*
 * Edits rectangles held in a fixed array of slots. A mouse gesture runs from Press, which picks a
 * cover or reserves a slot, through Drag to Release, which gives an unused slot back. The
 * selection outlasts Release, so DeleteSelected can act on it afterwards. DragSelection works
 * apart from this and writes to the first slot.
 */
#include "KXPanel/tools/Covers.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr Pen kCoverPen{kToolRed, 2};
constexpr int kClearingDistance = 5;

} // namespace

template <class Predicate>
std::optional<int> Covers::Find(Predicate predicate) const
{
    // Looks only at slots below the maximum; where several match, the lowest wins.
    for (int slot = 0; slot < m_maximum; ++slot) {
        if (predicate(m_rects[slot]))
            return slot;
    }
    return std::nullopt;
}

void Covers::Set(int selected, std::span<const KXRect> rects, KXSize client)
{
    // Rectangles beyond the eight slots are dropped.
    const int count = int(std::min(rects.size(), m_rects.size()));
    const KXPoint centre{client.width / 2, client.height / 2};
    for (int slot = 0; slot < count; ++slot)
        m_rects[slot] = rects[slot] == KXRect() ? RectOf(centre, centre) : rects[slot];
    // Two rectangles leave the initial maximum at 4; six raise it to 6, and a shorter list later
    // keeps it there.
    m_maximum = std::max(m_maximum, count);
    m_count = count;
    m_selected = selected >= 0 && selected < count ? std::optional(selected) : std::nullopt;
    m_newSlot.reset();
}

std::vector<KXRect> Covers::Rects() const
{
    std::vector<KXRect> rects;
    std::copy_if(m_rects.begin(), m_rects.end(), std::back_inserter(rects),
                 [](const KXRect& rect) { return !rect.IsEmpty(); });
    return rects;
}

void Covers::DeleteSelected()
{
    if (!m_selected)
        return;
    // Only empties the slot; the other covers keep their numbers.
    m_rects[*m_selected] = {};
    m_count = std::max(m_count - 1, 0);
    m_selected.reset();
    m_newSlot.reset();
}

void Covers::DeleteAll()
{
    m_rects = {};
    m_count = 0;
    m_selected.reset();
    m_newSlot.reset();
}

bool Covers::Press(KXPoint point)
{
    Release();
    // Insides are tried before borders, so a point inside one cover takes it even when it is also
    // near the border of an earlier one.
    m_selected = Find([=](const KXRect& rect) { return rect.Contains(point); });
    if (!m_selected)
        m_selected = Find([=](const KXRect& rect) { return BorderZoneAt(rect, point).Any(); });
    if (m_selected) {
        // If the point is on no border, no edge is grabbed, and Drag then moves the cover instead
        // of resizing it.
        m_grabbedEdges = BorderZoneAt(m_rects[*m_selected], point);
        return true;
    }

    if (m_count < m_maximum)
        m_newSlot = Find([](const KXRect& rect) { return rect.IsEmpty(); });
    // Counted before anything is drawn; Release takes it back if the slot is still empty.
    if (m_newSlot)
        ++m_count;
    return m_newSlot.has_value();
}

void Covers::Drag(const MouseDrag& drag)
{
    if (m_newSlot) {
        // m_newSlot stays set, so each further drag draws anew from the start point. An empty
        // result leaves the last rectangle in place.
        if (const KXRect drawn = RectOf(drag.start, drag.point); !drawn.IsEmpty()) {
            m_rects[*m_newSlot] = drawn;
            m_selected = m_newSlot;
        }
    } else if (m_selected && m_grabbedEdges.Any()) {
        ResizeInside(m_rects[*m_selected], m_grabbedEdges, drag);
    } else if (m_selected) {
        MoveInside(m_rects[*m_selected], drag);
    }
}

void Covers::DragSelection(const MouseDrag& drag)
{
    if (!IsInside(drag.point, drag.client))
        return;
    const KXRect drawn = SpanOf(drag.start, drag.point);
    // As y grows downwards, the pointer must be more than 5 pixels above the start: from y 100, 94
    // will do and 95 will not. The first such drag after PressSelection empties all slots, and the
    // flag keeps later ones from doing so again.
    if (m_clearOnDrag && drawn.Width() > kClearingDistance && drag.start.y - drag.point.y > kClearingDistance) {
        m_rects = {};
        m_clearOnDrag = false;
    }
    if (!drawn.IsEmpty())
        m_rects.front() = drawn;
}

void Covers::Release()
{
    if (m_newSlot && m_rects[*m_newSlot].IsEmpty())
        --m_count;
    m_newSlot.reset();
    m_grabbedEdges = {};
    m_clearOnDrag = false;
}

void Covers::Rescale(KXSize from, KXSize to)
{
    for (KXRect& rect : m_rects)
        Scale(rect, from, to);
}

void Covers::Draw(Canvas& canvas, Style style) const
{
    for (const KXRect& rect : std::span(m_rects).first(size_t(m_maximum))) {
        if (rect.IsEmpty())
            continue;
        if (style == Style::Filled)
            canvas.Fill(rect, kToolYellow);
        else
            canvas.Outline(rect, style == Style::Outlined ? kCoverPen : kShapePen);
    }
    if (m_selected && style != Style::Selection)
        DrawOuterHandles(canvas, m_rects[*m_selected], kToolRed);
}
