/*
 * Paints one JPEG, or a default picture while there is no JPEG, stretched over the whole window.
 * SetFrame stores the packet and its decoded picture together under m_frameLock, and OnPaint reads
 * both through locked getters. Mouse and touch input become click and double-click messages to the
 * parent. A timer polls the cursor for the hover frame.
 */
#include "KXPanel/captures/win/MRVSmartSnapPic.h"

#include "KXPanel/PanelEvents.h"
#include "KXPanel/captures/win/Canvas.h"
#include "KXPanel/win/GdiPlus.h"

#include <utility>

namespace {

constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverTimerMs = 100;
constexpr COLORREF kHoverColour = RGB(0, 255, 0);

// WM_POINTERDOWN, which the headers for Windows 7 lack.
constexpr UINT kMsgPointerDown = 0x0246;
constexpr uint32_t kDoubleTapMs = 600;

void DrawStretched(const Canvas& canvas, const SharedPicture& picture)
{
    picture.Use([&](Gdiplus::Bitmap& image) {
        // Otherwise the edges of an enlarged picture fade into the background.
        Gdiplus::ImageAttributes edges;
        edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        const Gdiplus::Rect target(0, 0, canvas.Area().Width(), canvas.Area().Height());
        Gdiplus::Graphics(canvas.Dc())
            .DrawImage(&image, target, 0, 0, int(image.GetWidth()), int(image.GetHeight()), Gdiplus::UnitPixel, &edges);
    });
}

} // namespace

bool IMRVSmartSnapPic::Create(int x, int y, int width, int height, HWND parent)
{
    // The picture is stretched to the window, so a new size has to redraw all of it. Without
    // CS_DBLCLKS Windows would send no WM_LBUTTONDBLCLK.
    const Style style{.className = L"SmartSnapPic", .classStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS};
    if (!CreateWindowOf(style, {x, y, x + width, y + height}, parent))
        return false;
    // Only this timer drives UpdateHover; without it m_hovered stays false and no frame is drawn.
    if (m_hoverFrame)
        SetTimer(Window(), kHoverTimer, kHoverTimerMs, nullptr);
    Show(true);
    return true;
}

void IMRVSmartSnapPic::SetFrame(KXPtr<CPacket> jpeg)
{
    // Decoded before the lock is taken, so that this window's own paint need not wait for the
    // decoder.
    std::shared_ptr<const SharedPicture> picture = jpeg ? SharedPicture::Decode(jpeg->Payload()) : nullptr;
    const CKXGuard guard(m_frameLock);
    m_frame = std::move(jpeg);
    m_framePicture = std::move(picture);
    Invalidate();
}

KXPtr<CPacket> IMRVSmartSnapPic::Frame() const
{
    const CKXGuard guard(m_frameLock);
    return m_frame;
}

std::shared_ptr<const SharedPicture> IMRVSmartSnapPic::FramePicture() const
{
    const CKXGuard guard(m_frameLock);
    return m_framePicture;
}

void IMRVSmartSnapPic::SetImage(std::shared_ptr<const SharedPicture> defaultPicture)
{
    // Unlike the frame, this has no lock and OnPaint reads it directly, so set it on the window's
    // thread.
    m_defaultPicture = std::move(defaultPicture);
    Invalidate();
}

// The page hears of a double click before the send returns, and may have deleted this window by then.
LRESULT IMRVSmartSnapPic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: OnPaint(); break;
    case WM_TIMER: UpdateHover(); break;
    case WM_LBUTTONDOWN: SendMessageW(Parent(), kMsgTileClick, 0, 0); break;
    // Windows sends this in place of the second WM_LBUTTONDOWN, so the parent gets a click first
    // and then a double click.
    case WM_LBUTTONDBLCLK: SendMessageW(Parent(), kMsgDoubleClick, 0, 0); break;
    case kMsgPointerDown: SendMessageW(Parent(), IsSecondTap() ? UINT(kMsgDoubleClick) : kMsgTileClick, 0, 0); break;
    default: return CKXWindow::WindowProc(message, wParam, lParam);
    }
    return 0;
}

void IMRVSmartSnapPic::OnPaint()
{
    const Canvas canvas(Window(), Background());
    // Tests the packet and not the picture, so a frame that failed to decode does not bring the
    // default picture back.
    if (Frame()) {
        if (const auto picture = FramePicture())
            DrawStretched(canvas, *picture);
    } else if (m_defaultPicture) {
        DrawStretched(canvas, *m_defaultPicture);
    }
    if (m_hovered)
        canvas.Frame(kHoverColour);
}

void IMRVSmartSnapPic::UpdateHover()
{
    KXRect inside = ClientRect();
    // The left and top edges move in by one pixel, so a cursor at x 0 or y 0 does not count as
    // hovering.
    inside.left = inside.top = 1;
    const bool hovered = Frame() && inside.Contains(CursorIn(Window()));
    // Repaints only when the state changes, not on every tick.
    if (std::exchange(m_hovered, hovered) != hovered)
        Invalidate();
}

bool IMRVSmartSnapPic::IsSecondTap()
{
    // A duration of 0 means that no first tap is waiting. Taps at 0, 300 and 500 ms give a click,
    // a double click and a click again, because the second tap sets the duration back to 0.
    const bool second = m_doubleTap.GetDuration() != 0 && !m_doubleTap.IsExpired();
    m_doubleTap.Set(second ? 0 : kDoubleTapMs);
    return second;
}

std::optional<std::shared_ptr<const SharedPicture>> LoadDefaultPicture(const char* path)
{
    const std::string_view name = path ? path : "";
    // MAX_PATH is 260 and counts the closing zero, so the longest name accepted has 259
    // characters.
    if (name.empty() || name.size() >= MAX_PATH)
        return std::nullopt;
    return SharedPicture::Load(std::string(name));
}
