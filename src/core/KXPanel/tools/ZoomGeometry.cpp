#include "KXPanel/tools/ZoomGeometry.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kWheelStepsPerPixel = 8;
constexpr int kLargestZoom = 4;
constexpr int kMagnifierWheelShare = 64;
constexpr int kMagnifierShare = 4;

// What passes the right or the bottom edge comes to lie one pixel before it.
KXRect PulledInside(const KXRect& rect, KXSize client)
{
    const KXRect limits{0, 0, client.width - (rect.right > client.width),
                        client.height - (rect.bottom > client.height)};
    return ShiftedInto(rect, limits);
}

// One direction of the magnifier's frame.
void WheelSpan(int& from, int& to, int side, bool shrink)
{
    const int step = side / kMagnifierWheelShare;
    if (shrink && to - from > side / kLargestZoom) {
        from += step;
        to -= step;
    } else if (!shrink) {
        const int length = std::min(to - from + 2 * step, side);
        from = std::clamp(from - step, 0, side - length);
        to = from + length;
    }
}

} // namespace

KXRect WheelZoom(const KXRect& zoom, KXSize client, KXPoint pointer, int step)
{
    const KXSize half{client.width / 2, client.height / 2};
    if (half.IsEmpty())
        return zoom;

    const int inset = step / kWheelStepsPerPixel;
    const int width = zoom.Width() - 2 * inset;
    const int height = width * client.height / client.width;
    if (width <= client.width / kLargestZoom || height <= client.height / kLargestZoom)
        return zoom;

    const int left = zoom.left + pointer.x * inset / half.width;
    const int top = zoom.top + inset * client.height / client.width * pointer.y / half.height;
    return {std::max(left, 0), std::max(top, 0), std::min(left + width, client.width),
            std::min(top + height, client.height)};
}

KXRect PanZoom(const KXRect& zoom, const MouseDrag& drag)
{
    if (drag.client.IsEmpty() || zoom == KXRect::FromSize(drag.client))
        return zoom;
    return PulledInside(
        zoom.Moved(-drag.dx * zoom.Width() / drag.client.width, -drag.dy * zoom.Height() / drag.client.height),
        drag.client);
}

void MagnifierFrame::Press(KXPoint point)
{
    m_anchor = m_rect.Contains(point) ? std::nullopt : std::optional(point);
}

void MagnifierFrame::Drag(const MouseDrag& drag)
{
    if (m_anchor)
        m_rect = SpanOf(*m_anchor, drag.point);
    else if (m_active)
        m_rect = ShiftedInto(m_rect.Moved(drag.dx, drag.dy), KXRect::FromSize(drag.client));
}

void MagnifierFrame::Release(KXPoint point, KXSize client)
{
    const std::optional<KXPoint> anchor = std::exchange(m_anchor, std::nullopt);
    if (!anchor)
        return;
    if (point == *anchor) {
        *this = {};
        return;
    }
    KXRect rect = SpanOf(*anchor, point);
    rect.right = std::max(rect.right, rect.left + client.width / kLargestZoom);
    rect.bottom = std::max(rect.bottom, rect.top + client.height / kLargestZoom);
    m_rect = PulledInside(rect, client);
    m_active = true;
}

void MagnifierFrame::Wheel(int step, KXSize client)
{
    if (!m_active)
        return;
    WheelSpan(m_rect.left, m_rect.right, client.width, step > 0);
    WheelSpan(m_rect.top, m_rect.bottom, client.height, step > 0);
}

KXRect PlaceMagnifier(const KXRect& source)
{
    return {source.right - source.Width() / kMagnifierShare, source.bottom - source.Height() / kMagnifierShare,
            source.right, source.bottom};
}
