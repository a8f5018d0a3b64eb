#include "KXPanel/win/OverlayPopup.h"

#include <utility>

bool OverlayPopup::Create(int x, int y, int width, int height, HWND cell)
{
    // Transparent to the mouse where it is drawn on too: two clicks on different windows make no double click.
    const Style style{.className = L"ChildView",
                      .classStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                      .classBrush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
                      .style = WS_POPUP,
                      .extendedStyle = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW};
    return CreateWindowOf(style, {x, y, x + width, y + height}, cell) &&
           SetLayeredWindowAttributes(Window(), RGB(0, 0, 0), 0, LWA_COLORKEY);
}

void OverlayPopup::ShowAt(const KXRect& screenRect)
{
    // Windows itself hides and shows the popup with its owner, so m_shown alone does not tell.
    const bool moved = WindowRectOf(Window()) != screenRect;
    if (m_shown && !moved && IsVisible())
        return;

    EnableWindow(Window(), FALSE);
    if (moved)
        MoveWindowRect(screenRect);
    Show(true);
    UpdateWindow(Window());
    EnableWindow(Window(), TRUE);
    m_shown = true;
}

void OverlayPopup::Hide()
{
    if (!std::exchange(m_shown, false))
        return;
    // What was drawn last must not come back with the next stream.
    Invalidate();
    UpdateWindow(Window());
    Show(false);
}

void OverlayPopup::BringToTop(bool stayTopmost)
{
    constexpr UINT kOnlyOrder = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    // A popup that is given another owner while it is shown keeps its old place among the windows, below the panel
    // that now floats over it; hidden for the change, it is placed anew with its owner.
    const bool visible = IsVisible();
    if (visible)
        ShowWindow(Window(), SW_HIDE);
    SetWindowLongPtrW(Window(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(GetAncestor(Parent(), GA_ROOT)));
    if (visible)
        ShowWindow(Window(), SW_SHOWNA);
    SetWindowPos(Window(), HWND_TOPMOST, 0, 0, 0, 0, kOnlyOrder);
    if (!stayTopmost)
        SetWindowPos(Window(), HWND_NOTOPMOST, 0, 0, 0, 0, kOnlyOrder);
}

LRESULT OverlayPopup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: FillRect(PaintDC(Window()), ClientRect(), BlackBrush()); return 0;
    case WM_ERASEBKGND: FillRect(reinterpret_cast<HDC>(wParam), ClientRect(), BlackBrush()); return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_KEYDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL: PostMessageW(Parent(), message, wParam, lParam); break;
    }
    return CKXWindow::WindowProc(message, wParam, lParam);
}
