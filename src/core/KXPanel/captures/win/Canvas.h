#pragma once

#include "KXShow/win/Gdi.h"

#include <string_view>

// What a side panel's window paints on in WM_PAINT. It starts filled with a brush, and reaches the window only when
// the canvas goes, so that a flood of captures does not flicker.
class Canvas {
public:
    enum class Font { Caption, Large };
    static constexpr UINT kOneLine = DT_SINGLELINE | DT_VCENTER;

    Canvas(HWND window, HBRUSH background);
    ~Canvas();

    HDC Dc() const { return m_dc.get(); }
    const KXRect& Area() const { return m_area; }

    // In white. `format` is that of DrawText.
    void Write(std::wstring_view text, const KXRect& box, UINT format, Font font = Font::Caption) const;
    // Along the inside of the window's edges.
    void Frame(COLORREF colour) const;

private:
    const PaintDC m_target;
    const KXRect m_area;
    const MemoryDC m_dc;
    const GdiObject<HBITMAP> m_bitmap;
    const GdiSelection m_selection;
};
