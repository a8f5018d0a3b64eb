#include "KXShow/MRVShowView.h"

namespace {

// From this frame rate on, double-buffered overlays are not drawn with every picture.
constexpr float kThrottledFrameRate = 50;
constexpr uint32_t kOverlayThrottleMs = 150;

} // namespace

IMRVShowView::IMRVShowView(IKXShow& show, ShowDevice& device, IKXShowDrawOSD* smartOverlay, KXWindowHandle window)
    : m_show(show), m_device(device), m_smartOverlay(smartOverlay), m_window(window),
      m_surface(device.CreateOverlaySurface()), m_overlayThrottle(kOverlayThrottleMs)
{
}

KXRect IMRVShowView::PlacePicture(const KXShowDrawInfo& info) const
{
    return ::PlacePicture(info, m_drawn.directOverlay ? std::nullopt : m_drawn.aspect);
}

KXShowDrawInfo IMRVShowView::PrepareDrawInfo(KXSize picture) const
{
    return {.window = m_window,
            .picture = picture,
            .source = ZoomedSource(picture, m_drawn.zoom),
            .windowRect = m_device.GetScreenRect(m_window),
            .zoom = m_drawn.zoom};
}

void IMRVShowView::Remove()
{
    m_removing = true;
    const CKXGuard guard(m_windowLock);
    m_removed = true;
}

int IMRVShowView::Draw(ShowRenderer& renderer, const PlanarPicture& picture, float frameRate, const Settings& drawn)
{
    const CKXGuard guard(m_windowLock);
    if (m_removed)
        return kNotFound;
    m_drawn = drawn;
    const int result = DrawPictureAndOverlay(renderer, picture, frameRate);
    // A subscriber removed it, and its owner may destroy the window at any moment.
    if (m_removed)
        return kNotFound;
    // Its owner may have painted it without a picture as it let go of it, and would not know of this one.
    if (m_removing)
        m_device.Repaint(m_window);
    return result;
}

int IMRVShowView::DrawPictureAndOverlay(ShowRenderer& renderer, const PlanarPicture& picture, float frameRate)
{
    KXShowDrawInfo info = PrepareDrawInfo(picture.size);
    if (const int result = renderer.Draw(picture, info.windowRect.Size(), PlacePicture(info)); result != kOk)
        return result;

    const auto painter = [&](KXDeviceContext dc) {
        info.dc = dc;
        return DrawOverlay(info);
    };
    if (m_drawn.directOverlay) {
        m_surface->PaintDirect(m_window, painter);
    } else if (m_drawn.overlayWindow && (frameRate < kThrottledFrameRate || m_overlayThrottle.IsExpired(true))) {
        info.window = m_drawn.overlayWindow;
        m_surface->PaintBuffered(info.window, painter);
    }
    return kOk;
}

bool IMRVShowView::DrawOverlay(const KXShowDrawInfo& info)
{
    if (m_smartOverlay && m_drawn.smartDraw) {
        m_smartOverlay->SetDisplayView(this);
        m_smartOverlay->Draw(info);
    }

    const auto infoAddress = reinterpret_cast<intptr_t>(&info);
    m_drawSignal.Emit(this, KXEvent::Draw, &m_show, infoAddress);
    // A subscriber may remove the view on this very thread: its removal cannot wait for this draw.
    if (m_removed)
        return false;

    if (m_smartOverlay && m_smartOverlay->HasPoint()) {
        KXPoint point;
        m_smartOverlay->GetPoint(point);
        m_drawSignal.Emit(this, KXEvent::DrawSmartOverlay, &point, infoAddress);
    }
    return !m_removed;
}
