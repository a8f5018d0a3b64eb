#include "KXPanel/win/FisheyeLink.h"

#include "KXCore/player/MRVPlayer.h"
#include "KXMedia/KXShow.h"
#include "KXPanel/win/GdiCanvas.h"
#include "KXPanel/win/MRVVideoPanel.h"
#include "KXShow/PicturePlacement.h"

namespace {

constexpr uint32_t kSendIntervalMs = 1000;
constexpr uint32_t kNumbersShownMs = 5000;
constexpr KXPoint kNoPoint{-1, -1};

} // namespace

void FisheyeLink::Link(const IMRVVideoView* fisheye, int ptz)
{
    m_fisheye = fisheye;
    m_ptz = ptz;
}

void FisheyeLink::ShowNumbers(bool show)
{
    const std::lock_guard guard(m_lock);
    m_numbersUntilMs = show ? KX_GetTickMs() + kNumbersShownMs : 0;
}

void FisheyeLink::SetFisheyeBoxShown(int ptz, bool shown)
{
    const std::lock_guard guard(m_lock);
    m_boxes.Show(ptz, shown);
}

void FisheyeLink::SetBoxPoint(int ptz, KXPoint units)
{
    const std::lock_guard guard(m_lock);
    m_boxes.SetPoint(ptz, units);
}

void FisheyeLink::OnMouseDown(KXPoint point)
{
    if (HasBoxes()) {
        SetCapture(m_view.Window());
        m_sendTimeout.Set(kSendIntervalMs);
        const std::lock_guard guard(m_lock);
        if (!m_view.LinkedMagnifier())
            m_boxes.Press(point);
    }
    if (m_fisheye)
        m_view.Panel().FisheyeUpdateView(m_ptz);
}

void FisheyeLink::OnMouseDrag(const MouseDrag& drag)
{
    if (const std::lock_guard guard(m_lock); !m_boxes.Drag(drag.dx, drag.dy))
        return;
    m_view.Panel().ShowFisheyeNumbers();
    if (m_sendTimeout.IsExpired())
        SendMovedBox();
}

void FisheyeLink::OnMouseUp(KXPoint /*point*/)
{
    SendMovedBox();
    if (GetCapture() == m_view.Window())
        ReleaseCapture();
    const std::lock_guard guard(m_lock);
    m_boxes.Release();
}

void FisheyeLink::SendMovedBox()
{
    std::unique_lock guard(m_lock);
    const std::optional<FisheyeBoxes::Aim> aim = m_boxes.Moved();
    guard.unlock();
    if (const IMRVVideoView* view = aim ? m_view.Panel().FindPtzView(aim->ptz) : nullptr) {
        view->Player()->SendRequest(aim->point.x, aim->point.y);
        m_sendTimeout.Restart();
    }
}

void FisheyeLink::OnReset()
{
    const bool wasLinked = m_fisheye.exchange(nullptr) != nullptr;
    const int ptz = m_ptz.exchange(kNoPtz);
    ShowNumbers(false);
    if (const std::lock_guard guard(m_lock); wasLinked)
        m_boxes.Release();

    IMRVVideoView* const master = wasLinked && IsPtzNumber(ptz) ? m_view.Panel().FindPtzView(kFisheyePtz) : nullptr;
    if (master) {
        master->Fisheye().SetBoxPoint(ptz, kNoPoint);
        master->Fisheye().SetFisheyeBoxShown(ptz, false);
    }
}

void FisheyeLink::OnDraw(KXEvent code, const void* data, const KXShowDrawInfo& info)
{
    if (code == KXEvent::DrawSmartOverlay && data && m_fisheye && IsInGroup()) {
        m_view.Panel().SetFisheyePtzPoint(m_ptz, *static_cast<const KXPoint*>(data));
        DrawOverlay(info);
    } else if (code == KXEvent::Draw && HasBoxes()) {
        DrawOverlay(info);
    }
}

void FisheyeLink::DrawOverlay(const KXShowDrawInfo& info)
{
    const std::lock_guard guard(m_lock);
    m_boxes.SetPictureArea(
        FitPicture(info.windowRect.Size(), info.picture, {m_view.DisplayMode(), m_view.DisplayRatio()}));
    if (KX_GetTickMs() >= m_numbersUntilMs || m_view.LinkedMagnifier())
        return;

    GdiCanvas canvas(info.dc);
    if (const int ptz = m_ptz; IsPtzNumber(ptz))
        m_boxes.DrawPtzNumber(canvas, ptz);
    else
        m_boxes.Draw(canvas);
}
