/*
 * Shows one line of text in a small topmost popup that does not take the activation. ShowOn makes
 * the window on first use, places it and starts two timers: one lifts the notice back to the top
 * again and again, the other hides it after kShownMs and so ends both.
 */
#include "KXPanel/win/FullScreenNotice.h"

namespace {

constexpr int kTextHeight = 28;
constexpr KXSize kSize{560, 64};
constexpr int kTopMargin = 24;
constexpr COLORREF kTextColour = RGB(255, 255, 255);
constexpr COLORREF kBackColour = RGB(32, 32, 32);
constexpr UINT_PTR kHideTimer = 1;
// The page's overlays are raised while full screen lasts; the notice stays above them.
constexpr UINT_PTR kTopTimer = 2;
constexpr unsigned kTopTimerMs = 100;

} // namespace

FullScreenNotice::FullScreenNotice()
    : m_font(CreateFontW(kTextHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma"))
{
}

bool FullScreenNotice::Create(int x, int y, int width, int height, HWND owner)
{
    const Style style{.className = L"FullScreenNotice",
                      .classBrush = nullptr,
                      .style = WS_POPUP,
                      .extendedStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT};
    return CreateWindowOf(style, {x, y, x + width, y + height}, owner);
}

void FullScreenNotice::ShowOn(const KXRect& monitor, HWND fullScreen)
{
    // On a monitor from 0 to 1920 this is (1920 - 560) / 2 = 680. Adding monitor.left keeps it
    // right on a monitor that starts elsewhere, even at a negative coordinate.
    const int left = monitor.left + (monitor.Width() - kSize.width) / 2;
    const int top = monitor.top + kTopMargin;
    if (!Window() && !Create(left, top, kSize.width, kSize.height, fullScreen))
        return;
    SetWindowPos(Window(), HWND_TOPMOST, left, top, kSize.width, kSize.height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(Window());
    // Setting a timer whose id is in use restarts it, so a repeated call shows the notice for the
    // full time again.
    SetTimer(Window(), kHideTimer, kShownMs, nullptr);
    SetTimer(Window(), kTopTimer, kTopTimerMs, nullptr);
}

void FullScreenNotice::Hide()
{
    if (!Window())
        return;
    KillTimer(Window(), kHideTimer);
    KillTimer(Window(), kTopTimer);
    Show(false);
}

void FullScreenNotice::StayOnTop()
{
    // The zeros are ignored because of the flags. The owner, which is the full-screen window,
    // keeps its place in the order.
    SetWindowPos(Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void FullScreenNotice::OnPaint()
{
    const PaintDC dc(Window());
    RECT area = ToWin32(ClientRect());
    FillRect(dc, &area, GdiObject<HBRUSH>(CreateSolidBrush(kBackColour)).get());
    const GdiSelection font(dc, m_font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kTextColour);
    DrawTextW(dc, kText, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

LRESULT FullScreenNotice::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    // Reports the background as erased, since OnPaint fills the whole client area itself; erasing
    // it before that would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_TIMER:
        if (wParam == kHideTimer)
            Hide();
        else
            StayOnTop();
        return 0;
    }
    return CKXWindow::WindowProc(message, wParam, lParam);
}
