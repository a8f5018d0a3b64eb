#include "KXPanel/win/MRVVideoView.h"

#include "KXCore/player/MRVPlayer.h"
#include "KXCore/smart/MRVStreamSmart.h"
#include "KXMedia/KXMsg.h"
#include "KXMedia/KXShow.h"
#include "KXPanel/win/CellDrawing.h"
#include "KXPanel/win/CellZoom.h"
#include "KXPanel/win/FisheyeLink.h"
#include "KXPanel/win/MRVPIPView.h"
#include "KXPanel/win/MRVVideoPanel.h"
#include "KXShow/PicturePlacement.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXPacket.h"

#include <algorithm>
#include <utility>

namespace {

// Each runs only while it has work, so that a panel of idle cells costs nothing.
enum Timer : UINT_PTR { kTickTimer = 2, kMagnifierTimer = 3, kButtonTimer = 7, kFitTimer = 8 };
constexpr UINT kSlowTimerMs = 100;
constexpr UINT kFastTimerMs = 50;

constexpr UINT kMsgStateChanged = WM_APP;
constexpr uint64_t kNoPictureMs = 10000;

} // namespace

IMRVVideoView::IMRVVideoView(IMRVVideoPanel& panel, int index)
    : m_panel(panel), m_index(index), m_number(index),
      m_magnifier(IsMagnifier() ? &AddTool<Magnifier>(*this) : nullptr), m_zoom(AddTool<CellZoom>(*this)),
      m_drawing(AddTool<CellDrawing>(*this)), m_fisheye(AddTool<FisheyeLink>(*this))
{
}

IMRVVideoView::~IMRVVideoView()
{
    Detach();
}

bool IMRVVideoView::Create(int x, int y, int width, int height, HWND parent)
{
    const Style style{.className = L"View", .classStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS};
    if (!CreateWindowOf(style, {x, y, x + width, y + height}, parent))
        return false;
    RescaleTools({width, height});
    return true;
}

bool IMRVVideoView::CreateOverlay()
{
    const KXRect area = ClientRect();
    return m_popup.Window() || m_popup.Create(0, 0, area.Width(), area.Height(), Window());
}

void IMRVVideoView::Detach()
{
    m_player = nullptr;
    m_magnifiedView = nullptr;
    m_pip.reset();
    m_popup.DestroyWindow();
    m_logo.Unload();
    DestroyWindow();
}

void IMRVVideoView::SetMagnifiedView(IMRVVideoView* view)
{
    if (view != m_magnifiedView)
        m_magnifier->ResetZoom();
    m_magnifiedView = view;
    if (view)
        PlaceOverMagnifiedView();
    NotifyStateChanged();
}

Magnifier* IMRVVideoView::LinkedMagnifier() const
{
    const IMRVVideoView* cell = m_panel.GetMagnifier();
    return cell && cell->m_magnifiedView == this ? cell->m_magnifier : nullptr;
}

int IMRVVideoView::CreatePIP(double ratio, int corner)
{
    if (m_pip)
        return kOk;
    auto pip = std::make_unique<IMRVPIPView>(*this, ratio, corner);
    if (!pip->Create(0, 0, 0, 0, Window()))
        return kFailed;
    m_pip = std::move(pip);
    m_pip->FollowCell();
    m_pip->Show(true);
    return kOk;
}

int IMRVVideoView::DeletePIP()
{
    return std::exchange(m_pip, nullptr) ? kOk : kFailed;
}

void IMRVVideoView::ConnectPlayer()
{
    if (!m_player)
        return;
    IMRVPlayer_ConnectDraw(m_player, this, KXCallback<&IMRVVideoView::OnDrawEvent>);
    m_player->StreamSignal().Connect(this, KXCallback<&IMRVVideoView::OnStreamPacket>);
}

void IMRVVideoView::DisconnectPlayer()
{
    if (!m_player)
        return;
    m_player->DrawSignal().Disconnect(this, KXCallback<&IMRVVideoView::OnDrawEvent>);
    m_player->StreamSignal().Disconnect(this, KXCallback<&IMRVVideoView::OnStreamPacket>);
}

void IMRVVideoView::StartRender()
{
    m_rendering = true;
    if (m_player)
        m_player->SetDisplayMode(m_displayMode, m_displayRatio);
    // The popup is the panel's thread's, and OnStateChanged hands it to the player.
    NotifyStateChanged();
}

int IMRVVideoView::ResetView()
{
    m_alive = false;
    m_rendering = false;
    if (m_player)
        m_player->EnableAudio(false);
    for (const auto& tool : m_tools)
        tool->OnReset();
    if (Magnifier* magnifier = LinkedMagnifier())
        magnifier->ClearFrame();
    m_networkCheck.Reset();
    FollowNotice();
    SetUrl({});
    NotifyStateChanged();
    Invalidate();
    return kOk;
}

void IMRVVideoView::SetAlive(bool alive)
{
    if (m_alive.exchange(alive) != alive)
        Invalidate();
}

std::string IMRVVideoView::Url() const
{
    const CKXGuard guard(m_textLock);
    return m_url;
}

void IMRVVideoView::SetUrl(std::string url)
{
    static std::atomic<uint64_t> lastSerial = 0;
    m_streamSerial = ++lastSerial;
    const CKXGuard guard(m_textLock);
    m_url = std::move(url);
}

KXViewInfo IMRVVideoView::Info() const
{
    const CKXGuard guard(m_textLock);
    return m_info;
}

void IMRVVideoView::SetInfo(const KXViewInfo& info)
{
    const CKXGuard guard(m_textLock);
    m_info = info;
    m_info.deviceNumber.back() = m_info.deviceInfo.back() = '\0';
}

void IMRVVideoView::SetDisplayMode(int mode, float ratio)
{
    m_displayMode = mode;
    m_displayRatio = ratio;
    if (m_pip)
        m_pip->UpdateDisplayMode();
    NotifyStateChanged();
}

int IMRVVideoView::SetVideolostLogo(const char* path)
{
    const int result = m_logo.Set(path);
    if (!m_alive)
        Invalidate();
    return result;
}

int IMRVVideoView::CreateSmartSnap(const char* uri, const char* user, const char* password, bool decode)
{
    DestroySmartSnap();
    if (auto stream = std::make_unique<IMRVStreamSmart>(decode); stream->Open(uri, user, password) == kOk)
        m_smartStream = std::move(stream);
    return kOk;
}

void IMRVVideoView::StartSmartSnap()
{
    if (!m_smartStream)
        return;
    m_smartStream->Connect(this, KXCallback<&IMRVVideoView::OnSmartFrame>);
    m_smartStream->Start();
}

void IMRVVideoView::StopSmartSnap()
{
    if (!m_smartStream)
        return;
    m_smartStream->Disconnect(this, KXCallback<&IMRVVideoView::OnSmartFrame>);
    m_smartStream->Stop();
}

void IMRVVideoView::DestroySmartSnap()
{
    IMRVStreamSmart_Destroy(std::move(m_smartStream));
}

void IMRVVideoView::OnSmartFrame(void* /*sender*/, KXEvent code, void* data, intptr_t param)
{
    if (code != KXEvent::SmartResult || !data)
        return;
    const auto kind = SmartKind(reinterpret_cast<const CKXMsg*>(param)->GetValue());
    if (m_smartAbility & KX_Bit(int(kind)))
        m_panel.Captures().Take(*static_cast<IKXSmartFrame*>(data), kind, m_panel.GetSnapshotFolders().For(kind),
                                Info());
}

int IMRVVideoView::SetDrawKind(int kind)
{
    m_drawing.SetKind(kind);
    // The other tools need the mouse for themselves.
    m_zoomAllowed = kind == kNoDrawKind || kind == kDraw3DRect || kind == kDrawStatus;
    if (kind == kDraw3DRect)
        m_panel.SetDrawing(false);
    return kOk;
}

void IMRVVideoView::EndDrag()
{
    if (std::exchange(m_buttonDown, false))
        KillTimer(Window(), kButtonTimer);
}

// A drag in it means something else, even when it ends in another cell.
bool IMRVVideoView::IsBusy() const
{
    return m_zoom.IsOn() || (m_drawing.Kind() != kNoDrawKind && m_drawing.Kind() != kDrawRecordTime);
}

bool IMRVVideoView::NeedsHiddenVideo() const
{
    return std::any_of(m_tools.begin(), m_tools.end(), [](const auto& tool) { return tool->NeedsHiddenVideo(); });
}

void IMRVVideoView::FollowPopup()
{
    if (!m_popup.Window())
        return;
    if (m_rendering && IsVisible())
        m_popup.ShowAt(WindowRectOf(Window()));
    else
        m_popup.Hide();
}

void IMRVVideoView::BringPopupToTop()
{
    if (m_popup.Window())
        m_popup.BringToTop(m_panel.IsFullScreen());
}

void IMRVVideoView::OnDrawEvent(void* /*sender*/, KXEvent code, void* data, intptr_t param)
{
    m_lastPictureTick = KX_GetTickMs();
    SetAlive(true);
    const auto* info = reinterpret_cast<const KXShowDrawInfo*>(param);
    if (!info)
        return;
    if (code != KXEvent::DrawZoomFrame) {
        for (const auto& tool : m_tools)
            tool->OnDraw(code, data, *info);
    } else if (Magnifier* magnifier = LinkedMagnifier()) {
        magnifier->OnDrawZoomFrame(*info);
    }
}

void IMRVVideoView::OnStreamPacket(void* /*sender*/, KXEvent code, void* data, intptr_t /*param*/)
{
    if (code == KXEvent::PacketReceived && data && m_networkCheck.Count(*static_cast<CPacket*>(data)))
        PostToPanel(kMsgStreamSlow, m_number, 0);
}

LRESULT IMRVVideoView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: OnSize({LOWORD(lParam), HIWORD(lParam)}); break;
    case WM_PAINT: OnPaint(); break;
    case WM_KEYDOWN: PostToPanel(message, wParam, lParam); break;
    case WM_SYSKEYDOWN: // how Alt arrives
        PostToPanel(WM_KEYDOWN, wParam, lParam);
        return CKXWindow::WindowProc(message, wParam, lParam);
    case WM_MOUSEMOVE: OnMouseMove(MousePoint(lParam)); break;
    case WM_LBUTTONDOWN:
        m_panel.NoteUserInput();
        OnLeftButtonDown(MousePoint(lParam));
        break;
    case WM_LBUTTONUP: OnLeftButtonUp(MousePoint(lParam)); break;
    case WM_LBUTTONDBLCLK:
        m_panel.NoteUserInput();
        OnDoubleClick();
        break;
    case WM_RBUTTONDOWN: m_panel.NoteUserInput(); break;
    case WM_RBUTTONUP: OnRightButtonUp(MousePoint(lParam)); break;
    case WM_MOUSEWHEEL: OnWheel(wParam, MousePoint(lParam)); break;
    case WM_TIMER: OnTimer(wParam); break;
    case kMsgViewFullScreen: m_panel.SetFullScreen(wParam == kEnterFullScreen); break;
    case kMsgStateChanged: OnStateChanged(); break;
    default: return CKXWindow::WindowProc(message, wParam, lParam);
    }
    return 0;
}

void IMRVVideoView::OnSize(KXSize size)
{
    RescaleTools(size);
    if (m_pip)
        m_pip->FollowCell();
    FollowPopup();
    Invalidate();
}

void IMRVVideoView::RescaleTools(KXSize size)
{
    // Scaling to nothing could not be undone.
    if (size.IsEmpty())
        return;
    const KXSize from = m_referenceSize.IsEmpty() ? size : m_referenceSize;
    m_referenceSize = size;
    for (const auto& tool : m_tools)
        tool->OnResize(from, size);
}

void IMRVVideoView::OnPaint()
{
    if (const PaintDC dc(Window()); !m_alive) {
        FillRect(dc, ClientRect(), Background());
        m_logo.Draw(dc, ClientRect());
        m_notice.Draw(dc, ClientRect());
    }
    if (HoldsStillPicture())
        m_player->Refresh(Window(), 0);
}

// A cell whose stream cannot be shown says why, where its picture would be.
void IMRVVideoView::FollowNotice()
{
    uint32_t status = 0;
    if (m_player && m_rendering)
        m_player->GetStatus(status);
    if (m_notice.Follow(status))
        Invalidate();
}

bool IMRVVideoView::HoldsStillPicture() const
{
    uint32_t status = 0;
    return m_player && m_player->GetStatus(status) == kOk && (status & KX_Bit(kPlayerPaused));
}

void IMRVVideoView::OnMouseMove(KXPoint point)
{
    // Older systems send the wheel to the window with the focus, not to the one under the cursor.
    if (!KX_IsWindows8OrGreater() && GetFocus() != Window())
        SetFocus(Window());
    if (m_panel.WantsHover() && !IsMagnifier())
        PostToPanel(kMsgHover, m_rendering, m_index);
    if (!m_buttonDown)
        return;

    if (m_panel.CanDragViews())
        PostToPanel(kMsgDragStarted, 0, 1);
    const MouseDrag drag{m_downPoint, point, point.x - m_lastPoint.x, point.y - m_lastPoint.y, ClientRect().Size()};
    m_lastPoint = point;
    for (const auto& tool : m_tools)
        tool->OnMouseDrag(drag);
}

void IMRVVideoView::OnLeftButtonDown(KXPoint point)
{
    if (!m_mouseEnabled)
        return;
    PostToPanel(kMsgSelectView, kLeftButton, m_index);
    m_buttonDown = true;
    m_downPoint = m_lastPoint = point;
    SetTimer(Window(), kButtonTimer, kFastTimerMs, nullptr);
    if (IsMagnifier())
        SetFocus(Window());
    // The camera is to turn to a part of the whole picture.
    if (m_drawing.Kind() == kDraw3DRect)
        m_panel.GetMagnifier()->m_magnifier->ResetZoom();
    for (const auto& tool : m_tools)
        tool->OnMouseDown(point);
}

void IMRVVideoView::OnLeftButtonUp(KXPoint point)
{
    EndDrag();
    if (!m_mouseEnabled)
        return;
    for (const auto& tool : m_tools)
        tool->OnMouseUp(point);
    ClipCursor(nullptr);
    PostToPanel(WM_LBUTTONUP, 0, m_index);
}

void IMRVVideoView::OnDoubleClick()
{
    if (m_mouseEnabled)
        PostToPanel(kMsgDoubleClick, 0, m_index);
}

void IMRVVideoView::OnRightButtonUp(KXPoint point)
{
    IMRVVideoView* const target = IsMagnifier() ? MagnifiedView() : this;
    if (target && target->m_mouseEnabled)
        PostToPanel(kMsgSelectView, kRightButton, target->m_index);
    if (!IsMagnifier())
        PostToPanel(WM_RBUTTONUP, 0, 0);

    for (const auto& tool : m_tools)
        tool->OnRightClick(point);
    if (target && target != this) {
        target->Invalidate();
        for (const auto& tool : target->m_tools)
            tool->OnRightClick(point);
    }
}

void IMRVVideoView::OnWheel(WPARAM wParam, KXPoint screenPoint)
{
    const KXRect window = WindowRectOf(Window());
    const KXPoint point{screenPoint.x - window.left, screenPoint.y - window.top};
    for (const auto& tool : m_tools)
        tool->OnWheel(point, GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? -WHEEL_DELTA : WHEEL_DELTA);
}

// Timers and windows are only touched on their own thread, and another thread must not wait for that one.
void IMRVVideoView::NotifyStateChanged()
{
    if (Window())
        SendNotifyMessageW(Window(), kMsgStateChanged, 0, 0);
}

void IMRVVideoView::OnStateChanged()
{
    if (m_rendering)
        HandOverlayToPlayer();
    RunTimer(kTickTimer, kSlowTimerMs, m_rendering || m_magnifiedView);
    RunTimer(kMagnifierTimer, kFastTimerMs, m_magnifiedView != nullptr);
    const bool fits = m_rendering && m_displayMode == kDisplayFullScreenFit;
    RunTimer(kFitTimer, kSlowTimerMs, fits);
    if (!fits && std::exchange(m_fitted, false))
        ReturnToPane();
    if (IsMagnifier() && !m_magnifiedView)
        Show(false);
    FollowPopup();
}

// A popup costs a top-level window, so a cell makes its own only once it first shows a stream.
void IMRVVideoView::HandOverlayToPlayer()
{
    if (CreateOverlay() && m_player)
        m_player->SetOverlayWindow(Window(), m_popup.Window());
    m_panel.WatchPopups();
}

void IMRVVideoView::RunTimer(UINT_PTR id, UINT periodMs, bool run)
{
    if (run)
        SetTimer(Window(), id, periodMs, nullptr);
    else
        KillTimer(Window(), id);
}

void IMRVVideoView::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kTickTimer: OnTick(); break;
    case kMagnifierTimer: RefreshMagnifier(); break;
    case kButtonTimer: ReleaseButtonOutside(); break;
    case kFitTimer: FitToPane(); break;
    }
}

void IMRVVideoView::OnTick()
{
    if (const IMRVVideoView* source = m_magnifiedView) {
        m_panel.UpdateZoomView();
        PlaceOverMagnifiedView();
        Show(source->IsAlive() && source->IsVisible());
    }
    const uint64_t lastPicture = m_lastPictureTick;
    if (m_playMode == ViewPlayMode::Live && KX_GetTickMs() - lastPicture >= kNoPictureMs)
        SetAlive(false);
    FollowNotice();
    for (const auto& tool : m_tools)
        tool->OnTick();
}

void IMRVVideoView::PlaceOverMagnifiedView()
{
    const KXRect place = PlaceMagnifier(WindowRectOf(MagnifiedView()->Window(), Parent()));
    if (place != WindowRectOf(Window(), Parent()))
        SetWindowPos(Window(), HWND_TOP, place.left, place.top, place.Width(), place.Height(), SWP_NOACTIVATE);
}

// A paused recording draws nothing by itself, and the magnifier's frame has to follow the mouse.
void IMRVVideoView::RefreshMagnifier()
{
    const IMRVVideoView* source = m_magnifiedView;
    if (source && source->m_playMode == ViewPlayMode::File && IsVisible() && source->HoldsStillPicture())
        source->m_player->Refresh(Window(), 0);
}

// The mouse is not captured, so a release outside the cell would never arrive.
void IMRVVideoView::ReleaseButtonOutside()
{
    const KXRect client = ClientRect();
    const KXPoint cursor = CursorIn(Window());
    if (m_buttonDown && !client.Contains(cursor)) {
        PostMessageW(Window(), WM_LBUTTONUP, 0,
                     MAKELPARAM(std::clamp(cursor.x, 0, client.right), std::clamp(cursor.y, 0, client.bottom)));
    }
}

// The cell itself takes the picture's shape within its pane, so that its tools lie on the picture and not on the
// bars, and it covers no other cell.
void IMRVVideoView::FitToPane()
{
    // A tick may already wait in the queue when the timer is stopped.
    if (!m_rendering || m_displayMode != kDisplayFullScreenFit)
        return;
    const KXSize stream = m_networkCheck.StreamSize();
    const std::optional<KXRect> pane = m_panel.PlaceOf(*this);
    if (stream.IsEmpty() || !pane)
        return;

    KXRect rect = *pane;
    if (!IsStretchedAspect(double(stream.width) / stream.height)) {
        rect = FitAspect(stream, pane->Size()).Moved(pane->left, pane->top);
        if (!std::exchange(m_fitLogged, true))
            KX_Log(" pSingleWindow ConversionPoints ");
    }
    m_fitted = true;
    if (rect != WindowRectOf(Window(), Parent()))
        MoveWindowRect(rect);
}

// Once the picture no longer decides the cell's shape, the next stream must not inherit it.
void IMRVVideoView::ReturnToPane()
{
    if (const std::optional<KXRect> pane = m_panel.PlaceOf(*this); pane && *pane != WindowRectOf(Window(), Parent()))
        MoveWindowRect(*pane);
}

void IMRVVideoView::PostToPanel(UINT message, WPARAM wParam, LPARAM lParam) const
{
    PostMessageW(Parent(), message, wParam, lParam);
}
