#pragma once

#include "KXPanel/tools/Shapes.h"
#include "KXPanel/tools/ViewUnits.h"

#include <string>

// The lettering of a cell's time, channel name and text items.
class OsdFont {
public:
    // The height of the device's own lettering in picture pixels, which ours then matches; 0 for none.
    void SetSize(int size);
    // Cut to what a font's name can be. An empty name stands for our own face.
    void SetFace(std::wstring_view face);
    void Rescale(KXSize from, KXSize to);

    // Text items have a set character width; the others take the font's own.
    Font For(Canvas& canvas, std::wstring_view text, bool isTextItem, KXSize client, KXSize picture) const;

private:
    std::wstring m_face;
    int m_size = 0;
    // Not whole numbers, or each resize would take a little off them.
    double m_height = 20;
    double m_width = 6;
};

// A framed text that the page places and the operator moves. Its width is known once it has been drawn.
class OsdText {
public:
    void Place(KXPoint position, const ViewUnits& units);
    // Exactly what the page set, unless the text has been moved since.
    KXPoint Position(const ViewUnits& units) const;
    bool IsMoved() const { return TopLeft(m_rect) != m_placed; }
    // Makes the present place count as the one that the page set.
    void Settle() { m_placed = TopLeft(m_rect); }

    // Cuts a text that is too long.
    void SetText(std::wstring_view text);
    const std::wstring& Text() const { return m_text; }
    const KXRect& Rect() const { return m_rect; }
    void Move(int dx, int dy) { m_rect = m_rect.Moved(dx, dy); }
    // Ignores a step that would leave less than `visibleWidth` of it in the cell.
    void Drag(const MouseDrag& drag, int visibleWidth);
    void Rescale(KXSize from, KXSize to);

    void FitWidth(Canvas& canvas, const Font& font);
    void Draw(Canvas& canvas, const Font& font) const;

private:
    KXRect m_rect;
    KXPoint m_placed;
    KXPoint m_position; // in units
    std::wstring m_text;
};
