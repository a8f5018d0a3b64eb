#pragma once

#include "KXPanel/win/KXWindow.h"

// The layered window that lies over a cell and receives its overlays. Pure black is transparent in it. It passes
// whatever input reaches it on to the cell, which is the parent given to Create.
class OverlayPopup final : public CKXWindow {
public:
    ~OverlayPopup() override { DestroyWindow(); }

    bool Create(int x, int y, int width, int height, HWND cell) override;
    using CKXWindow::DestroyWindow;

    // Cheap when nothing changes, as the panel's timer keeps calling them.
    void ShowAt(const KXRect& screenRect);
    void Hide();

    // Puts the popup above the top-level window that holds the cell now.
    void BringToTop(bool stayTopmost);

private:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool m_shown = false;
};
