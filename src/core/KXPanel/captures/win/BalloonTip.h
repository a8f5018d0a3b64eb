#pragma once

#include "KXShow/win/Gdi.h"

#include <string>

// A tooltip that its owner shows and hides itself. Its window is made when it is first needed.
class BalloonTip {
public:
    BalloonTip() = default;
    ~BalloonTip();
    BalloonTip(const BalloonTip&) = delete;
    BalloonTip& operator=(const BalloonTip&) = delete;

    // At a point of the owner's client area. It stays where it is while the text stays the same.
    void Show(HWND owner, KXPoint point, const std::wstring& text);
    void Hide();

private:
    void Send(UINT message, WPARAM wParam);

    HWND m_window = nullptr;
    HWND m_owner = nullptr;
    std::wstring m_text; // empty while hidden
};
