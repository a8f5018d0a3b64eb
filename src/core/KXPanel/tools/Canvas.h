#pragma once

#include "KXMedia/KXGeometry.h"

#include <cstdint>
#include <span>
#include <string_view>

// 0xBBGGRR. Pure black is the overlay's transparent colour.
using Colour = uint32_t;
inline constexpr Colour kToolRed = 0x0000FF;
inline constexpr Colour kToolYellow = 0x00FFFF;
inline constexpr Colour kToolGreen = 0x00FF00;

struct Pen {
    Colour colour = 0;
    int width = 1;
};
inline constexpr Pen kShapePen{kToolYellow, 2};
inline constexpr Pen kThinRedPen{kToolRed, 1};

struct Font {
    // Null for the font that the surface has.
    const wchar_t* face = L"Arial";
    int height = 0;
    int width = 0;
    int weight = 400;
};

enum class TextAlign { TopLeft, MiddleLeft, Centre };

// What the tools draw on, in the cell's client pixels.
class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void Lines(std::span<const KXPoint> points, Pen pen) = 0;
    virtual void Fill(const KXRect& rect, Colour colour) = 0;
    // Many at once, each inside its right and bottom edges.
    virtual void Outlines(std::span<const KXRect> rects, Pen pen) = 0;
    // One line, which is not clipped to the rectangle.
    virtual void Text(std::wstring_view text, const KXRect& rect, TextAlign align, const Font& font, Colour colour) = 0;
    virtual int TextWidth(std::wstring_view text, const Font& font) = 0;
    virtual void TipPicture(const KXRect& rect) = 0;

    void Outline(const KXRect& rect, Pen pen) { Outlines({&rect, 1}, pen); }
    void TextAt(std::wstring_view text, KXPoint at, const Font& font, Colour colour)
    {
        Text(text, {at.x, at.y, at.x, at.y}, TextAlign::TopLeft, font, colour);
    }
};
