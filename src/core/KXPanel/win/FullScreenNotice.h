#pragma once

#include "KXPanel/win/KXWindow.h"
#include "KXShow/win/Gdi.h"

// The control's own word, over everything that the page shows, that full screen is on and how to leave it: a page
// could otherwise paint a picture of anything on the whole screen. It shows for a few seconds from each start.
class FullScreenNotice final : public CKXWindow {
public:
    static constexpr wchar_t kText[] = L"Press Esc to leave full screen";
    static constexpr unsigned kShownMs = 3000;

    FullScreenNotice();

    // Centred at the top of the monitor's area, above the window that is full screen there.
    void ShowOn(const KXRect& monitor, HWND fullScreen);
    void Hide();

private:
    bool Create(int x, int y, int width, int height, HWND owner) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint();
    void StayOnTop();

    GdiObject<HFONT> m_font;
};
