#pragma once

#include "KXPanel/win/KXWindow.h"

class IMRVVideoPanel;

// What the video panel needs of a window that shares the control's area with it. A side panel that closes while it is
// linked calls IMRVVideoPanel::UnlinkSidePanel.
class SidePanel : public CKXWindow {
public:
    // The height of a horizontal strip, or the width of a vertical one.
    virtual int Thickness() const = 0;
    virtual bool IsHorizontal() const = 0;
    // Moves the window and arranges its contents; an all-zero rectangle takes it out of sight.
    virtual void Place(const KXRect& rect) = 0;
    virtual void SetColor(COLORREF border, COLORREF background) = 0;
    virtual void OnLinked(IMRVVideoPanel& /*source*/) {}
    // That video panel is closing or has taken another side panel, and must not be used any more.
    virtual void OnUnlinked(IMRVVideoPanel& source) = 0;
};
