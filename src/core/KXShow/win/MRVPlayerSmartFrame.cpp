#include "KXShow/win/MRVPlayerSmartFrame.h"

#include "KXShow/MRVShowView.h"

namespace {

constexpr int kPenWidth = 2;

GdiObject<HPEN> SolidPen(COLORREF colour)
{
    return GdiObject<HPEN>(CreatePen(PS_SOLID, kPenWidth, colour));
}

} // namespace

IMRVPlayerSmartFrame::IMRVPlayerSmartFrame()
    : m_pens{SolidPen(RGB(255, 0, 0)), SolidPen(RGB(0, 255, 0)), SolidPen(RGB(0, 0, 255))}
{
}

int IMRVPlayerSmartFrame::SetSmartPacket(CPacket* packet)
{
    std::optional<SmartShapes> shapes = packet ? ParseSmartShapes(*packet) : SmartShapes();
    if (!shapes)
        return kFailed;

    const CKXGuard guard(m_lock);
    m_shapes = std::move(*shapes);
    if (m_shapes.point)
        m_point = m_shapes.point;
    return kOk;
}

int IMRVPlayerSmartFrame::SetDisplayView(const IMRVShowView* view)
{
    const CKXGuard guard(m_lock);
    m_view = view;
    return kOk;
}

bool IMRVPlayerSmartFrame::HasPoint() const
{
    const CKXGuard guard(m_lock);
    return m_point.has_value();
}

int IMRVPlayerSmartFrame::GetPoint(KXPoint& point) const
{
    const CKXGuard guard(m_lock);
    point = m_point.value_or(KXPoint());
    return kOk;
}

int IMRVPlayerSmartFrame::Draw(const KXShowDrawInfo& info)
{
    const CKXGuard guard(m_lock);
    DrawShapes(info.dc, m_view ? m_view->PlacePicture(info) : PlacePicture(info, std::nullopt));
    return kOk;
}

void IMRVPlayerSmartFrame::DrawShapes(HDC dc, const KXRect& placement) const
{
    for (const Stroke& stroke : TraceSmartShapes(m_shapes, placement)) {
        std::vector<POINT> points;
        for (const KXPoint point : stroke.points)
            points.push_back({point.x, point.y});
        const GdiSelection pen(dc, GetPen(stroke.colour));
        Polyline(dc, points.data(), int(points.size()));
    }
}
