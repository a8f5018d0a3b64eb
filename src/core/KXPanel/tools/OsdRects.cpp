#include "KXPanel/tools/OsdRects.h"

#include <algorithm>

namespace {

// So much of a rectangle stays in the cell, to be grabbed again.
constexpr int kVisiblePart = 10;

} // namespace

void OsdRects::Set(std::vector<KXRect> rects)
{
    m_rects = std::move(rects);
    m_rects.resize(std::min(m_rects.size(), size_t(kMaxOsdRects)));
    m_grabbed.reset();
}

bool OsdRects::Press(KXPoint point)
{
    const auto hit = std::find_if(m_rects.begin(), m_rects.end(), [=](auto& rect) { return rect.Contains(point); });
    m_grabbed = hit != m_rects.end() ? std::optional(size_t(hit - m_rects.begin())) : std::nullopt;
    return m_grabbed.has_value();
}

void OsdRects::Drag(const MouseDrag& drag)
{
    if (!m_grabbed)
        return;
    const KXRect next = m_rects[*m_grabbed].Moved(drag.dx, drag.dy);
    if (IsInside(TopLeft(next), {drag.client.width - kVisiblePart, drag.client.height - kVisiblePart}))
        m_rects[*m_grabbed] = next;
}

void OsdRects::Rescale(KXSize from, KXSize to)
{
    for (KXRect& rect : m_rects)
        Scale(rect, from, to);
}
