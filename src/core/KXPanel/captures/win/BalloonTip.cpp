#include "KXPanel/captures/win/BalloonTip.h"

#include <commctrl.h>

BalloonTip::~BalloonTip()
{
    if (m_window)
        DestroyWindow(m_window);
}

void BalloonTip::Show(HWND owner, KXPoint point, const std::wstring& text)
{
    if (text.empty())
        return Hide();
    if (text == m_text)
        return;

    m_text = text;
    if (!m_window) {
        InitCommonControls();
        m_owner = owner;
        m_window = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP | TTS_BALLOON, 0, 0, 0, 0, owner, nullptr,
                                   nullptr, nullptr);
        Send(TTM_ADDTOOLW, 0);
    }
    POINT onScreen{point.x, point.y};
    ClientToScreen(owner, &onScreen);
    Send(TTM_UPDATETIPTEXTW, 0);
    SendMessageW(m_window, TTM_TRACKPOSITION, 0, MAKELPARAM(onScreen.x, onScreen.y));
    Send(TTM_TRACKACTIVATE, TRUE);
}

void BalloonTip::Hide()
{
    if (m_text.empty())
        return;
    Send(TTM_TRACKACTIVATE, FALSE);
    m_text.clear();
}

void BalloonTip::Send(UINT message, WPARAM wParam)
{
    // The size that both versions of the common controls take; the host decides which is loaded.
    TOOLINFOW tool{.cbSize = TTTOOLINFOW_V2_SIZE, .uFlags = TTF_TRACK, .hwnd = m_owner, .lpszText = m_text.data()};
    SendMessageW(m_window, message, wParam, reinterpret_cast<LPARAM>(&tool));
}
