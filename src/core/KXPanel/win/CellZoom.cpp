#include "KXPanel/win/CellZoom.h"

#include "KXCore/player/MRVPlayer.h"
#include "KXMedia/KXShow.h"
#include "KXPanel/win/GdiCanvas.h"
#include "KXPanel/win/MRVVideoPanel.h"

namespace {

// `zoom` is a part of `whole`. All of it, or nothing, ends the zoom.
void SetPlayerZoom(const IMRVVideoView* view, const KXRect& zoom, const KXRect& whole)
{
    IMRVPlayer* const player = view ? view->Player() : nullptr;
    if (!player)
        return;
    KXRect relative;
    KX_RectToRelative(relative, whole, TopLeft(zoom), BottomRight(zoom));
    player->SetZoomRect(zoom.IsEmpty() || zoom == whole ? nullptr : &relative);
}

} // namespace

void CellZoom::Zoom(bool on)
{
    if (!m_view.IsZoomAllowed() || m_on.exchange(on) == on)
        return;
    if (on)
        m_zoom = m_view.ClientRect();
    else
        ResetZoom();
}

void CellZoom::ResetZoom()
{
    m_zoom = m_view.ClientRect();
    SetPlayerZoom(&m_view, m_zoom, m_zoom);
}

void CellZoom::Show(const KXRect& zoom)
{
    if (std::exchange(m_zoom, zoom) != zoom)
        SetPlayerZoom(&m_view, zoom, m_view.ClientRect());
}

void CellZoom::OnMouseDrag(const MouseDrag& drag)
{
    if (m_on)
        Show(PanZoom(m_zoom, drag));
}

void CellZoom::OnWheel(KXPoint point, int step)
{
    if (m_on)
        Show(WheelZoom(m_zoom, m_view.ClientRect().Size(), point, step));
    else if (Magnifier* magnifier = m_view.LinkedMagnifier())
        magnifier->Wheel(step);
}

void CellZoom::OnResize(KXSize /*from*/, KXSize /*to*/)
{
    if (m_on)
        ResetZoom();
}

template <class Change>
void Magnifier::ChangeZoom(Change change)
{
    std::unique_lock guard(m_lock);
    change(m_frame);
    const KXRect zoom = m_frame.Rect();
    if (std::exchange(m_shown, zoom) == zoom)
        return;
    guard.unlock();
    SetPlayerZoom(m_view.MagnifiedView(), zoom, m_view.ClientRect());
}

void Magnifier::ResetZoom()
{
    ChangeZoom([](MagnifierFrame& frame) { frame = {}; });
}

void Magnifier::ClearFrame()
{
    const std::lock_guard guard(m_lock);
    m_frame = {};
    m_shown = {};
}

void Magnifier::Wheel(int step)
{
    if (m_view.IsVisible())
        ChangeZoom([&](MagnifierFrame& frame) { frame.Wheel(step, m_view.ClientRect().Size()); });
}

void Magnifier::OnDrawZoomFrame(const KXShowDrawInfo& info)
{
    const std::lock_guard guard(m_lock);
    if (const KXRect& frame = m_frame.Rect(); !frame.IsEmpty())
        GdiCanvas(info.dc).Outline(frame, kThinRedPen);
}

void Magnifier::OnMouseDown(KXPoint point)
{
    const std::lock_guard guard(m_lock);
    m_frame.Press(point);
}

void Magnifier::OnMouseDrag(const MouseDrag& drag)
{
    const std::lock_guard guard(m_lock);
    m_frame.Drag(drag);
}

void Magnifier::OnMouseUp(KXPoint point)
{
    ChangeZoom([&](MagnifierFrame& frame) { frame.Release(point, m_view.ClientRect().Size()); });
}

// The control passes on every turn of the wheel that it gets, wherever the pointer is.
void Magnifier::OnWheel(KXPoint point, int step)
{
    const IMRVVideoView* source = m_view.MagnifiedView();
    if (source && WindowRectOf(source->Window(), m_view.Window()).Contains(point))
        Wheel(step);
}

void Magnifier::OnResize(KXSize /*from*/, KXSize /*to*/)
{
    ResetZoom();
}
