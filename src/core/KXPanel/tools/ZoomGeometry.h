// The arithmetic of the electronic zoom. A zoom is the part of a window's client area that is to fill the cell.
#pragma once

#include "KXPanel/tools/Shapes.h"

// A turn of the wheel, which zooms towards the pointer. It stops before a quarter of the cell.
KXRect WheelZoom(const KXRect& zoom, KXSize client, KXPoint pointer, int step);
// The picture follows the mouse.
KXRect PanZoom(const KXRect& zoom, const MouseDrag& drag);

// The frame that the operator draws and moves in the magnifier. It is empty without a zoom.
class MagnifierFrame {
public:
    const KXRect& Rect() const { return m_rect; }
    // Whether a finished frame zooms the source cell.
    bool IsActive() const { return m_active; }

    void Press(KXPoint point);
    void Drag(const MouseDrag& drag);
    // A click ends the zoom; a small frame grows to a quarter of each side.
    void Release(KXPoint point, KXSize client);
    void Wheel(int step, KXSize client);

private:
    KXRect m_rect;
    std::optional<KXPoint> m_anchor; // while a new frame is drawn
    bool m_active = false;
};

// The magnifier lies in the bottom right corner of its source cell, at a quarter of each side.
KXRect PlaceMagnifier(const KXRect& source);
