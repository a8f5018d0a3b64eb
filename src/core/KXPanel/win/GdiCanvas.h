/*
 * Declares a Canvas for one device context, whose handle and optional tip picture are fixed at
 * construction and have to outlive it.
 */
#pragma once

#include "KXPanel/tools/Canvas.h"
#include "KXShow/win/Gdi.h"

namespace Gdiplus {
// Named only, so that a file which includes this header does not need the GDI+ headers.
class Image;
}

// Draws into a device context. Both it and the tip picture are borrowed.
class GdiCanvas final : public Canvas {
public:
    explicit GdiCanvas(HDC dc, Gdiplus::Image* tipPicture = nullptr) : m_dc(dc), m_tipPicture(tipPicture) {}

    void Lines(std::span<const KXPoint> points, Pen pen) override;
    void Fill(const KXRect& rect, Colour colour) override;
    void Outlines(std::span<const KXRect> rects, Pen pen) override;
    void Text(std::wstring_view text, const KXRect& rect, TextAlign align, const Font& font, Colour colour) override;
    int TextWidth(std::wstring_view text, const Font& font) override;
    void TipPicture(const KXRect& rect) override;

private:
    const HDC m_dc;
    Gdiplus::Image* const m_tipPicture;
};
