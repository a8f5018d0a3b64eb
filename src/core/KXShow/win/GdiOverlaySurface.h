#pragma once

#include "KXShow/ShowDevice.h"
#include "KXShow/win/Gdi.h"

// Updating a layered window is dear, and most pictures have no overlay. So the buffer is kept between pictures, and
// only what was drawn on now or last time is copied to the window.
class GdiOverlaySurface final : public OverlaySurface {
public:
    void PaintDirect(HWND window, const Painter& painter) override;
    void PaintBuffered(HWND window, const Painter& painter) override;

private:
    bool EnsureBuffer(HWND window);
    std::optional<RECT> Paint(const Painter& painter);

    HWND m_window = nullptr;
    KXSize m_size;
    GdiObject<HBITMAP> m_bitmap;
    MemoryDC m_dc;    // goes before the bitmap that is selected into it
    RECT m_painted{}; // what may be other than black, in the buffer and in the window
};
