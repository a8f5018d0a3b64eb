/*
 * Carries out the Canvas calls with GDI on a device context, and draws the tip picture with GDI+.
 * Pens, brushes and fonts are made for one call and go at its end, while the text colour and
 * background mode stay set in the context.
 */
#include "KXPanel/win/GdiCanvas.h"

#include "KXPanel/win/GdiPlus.h"

#include <vector>

namespace {

constexpr int kGuessedCharacterWidth = 10;

class SelectedPen {
public:
    SelectedPen(HDC dc, Pen pen) : m_pen(CreatePen(PS_SOLID, pen.width, pen.colour)), m_selection(dc, m_pen.get()) {}

private:
    const GdiObject<HPEN> m_pen;
    // Declared after the pen and so destroyed before it, as GDI does not delete a pen that is
    // still selected. SelectedFont keeps the same order.
    const GdiSelection m_selection;
};

class SelectedFont {
public:
    // Without a face, or when the font cannot be made, the context's present font is selected
    // again, so that text still appears.
    SelectedFont(HDC dc, const Font& font)
        : m_font(Make(font)), m_selection(dc, m_font ? m_font.get() : GetCurrentObject(dc, OBJ_FONT))
    {
    }

private:
    // Not smoothed: the edges would be blended with the transparent black, and show as a dark fringe.
    static HFONT Make(const Font& font)
    {
        if (!font.face)
            return nullptr;
        return CreateFontW(font.height, font.width, 0, 0, font.weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FF_SWISS, font.face);
    }

    const GdiObject<HFONT> m_font;
    const GdiSelection m_selection;
};

UINT FormatOf(TextAlign align)
{
    // DT_VCENTER works only together with DT_SINGLELINE. DT_NOPREFIX keeps an ampersand in the
    // text from turning into an underline.
    return DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | (align != TextAlign::TopLeft ? DT_VCENTER : 0) |
           (align == TextAlign::Centre ? DT_CENTER : 0);
}

} // namespace

void GdiCanvas::Lines(std::span<const KXPoint> points, Pen pen)
{
    std::vector<POINT> path;
    for (const KXPoint point : points)
        path.push_back({point.x, point.y});
    const SelectedPen selected(m_dc, pen);
    Polyline(m_dc, path.data(), int(path.size()));
}

void GdiCanvas::Fill(const KXRect& rect, Colour colour)
{
    FillRect(m_dc, rect, GdiObject<HBRUSH>(CreateSolidBrush(colour)).get());
}

void GdiCanvas::Outlines(std::span<const KXRect> rects, Pen pen)
{
    const SelectedPen selected(m_dc, pen);
    // Rectangle also fills its inside with the selected brush, which would cover what is drawn
    // there already.
    const GdiSelection hollow(m_dc, GetStockObject(NULL_BRUSH));
    for (const KXRect& rect : rects)
        Rectangle(m_dc, rect.left, rect.top, rect.right, rect.bottom);
}

void GdiCanvas::Text(std::wstring_view text, const KXRect& rect, TextAlign align, const Font& font, Colour colour)
{
    const SelectedFont selected(m_dc, font);
    SetBkMode(m_dc, TRANSPARENT);
    SetTextColor(m_dc, colour);
    RECT area = ToWin32(rect);
    DrawTextW(m_dc, text.data(), int(text.size()), &area, FormatOf(align));
}

int GdiCanvas::TextWidth(std::wstring_view text, const Font& font)
{
    const SelectedFont selected(m_dc, font);
    SIZE size{};
    const int length = int(text.size());
    // If measuring fails, a text of 5 characters counts as 50 wide.
    return GetTextExtentPoint32W(m_dc, text.data(), length, &size) ? int(size.cx) : length * kGuessedCharacterWidth;
}

void GdiCanvas::TipPicture(const KXRect& rect)
{
    if (m_tipPicture)
        Gdiplus::Graphics(m_dc).DrawImage(m_tipPicture, rect.left, rect.top, rect.Width(), rect.Height());
}
