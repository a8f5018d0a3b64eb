// Points, rectangles and window handles for code that must not include the platform's headers.
#pragma once

struct HWND__;
struct HDC__;

// On Windows these are HWND and HDC themselves. Portable code only stores and compares them.
using KXWindowHandle = HWND__*;
using KXDeviceContext = HDC__*;

struct KXPoint {
    int x = 0;
    int y = 0;

    bool operator==(const KXPoint&) const = default;
};

struct KXSize {
    int width = 0;
    int height = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const KXSize&) const = default;
};

// The right and bottom edges lie outside the rectangle.
struct KXRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static KXRect FromSize(KXSize size) { return {0, 0, size.width, size.height}; }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    KXSize Size() const { return {Width(), Height()}; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(KXPoint point) const
    {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
    KXRect Inflated(int by) const { return {left - by, top - by, right + by, bottom + by}; }
    KXRect Moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const KXRect&) const = default;
};

// A relative rectangle counts this many units across each side of its reference rectangle.
inline constexpr int kRelativeUnits = 65536;

// Both give 0, or -1 and an all-zero rectangle for an empty reference. Only the reference's size is used.
int KX_RectToRelative(KXRect& relative, const KXRect& reference, KXPoint a, KXPoint b);
int KX_RectFromRelative(KXRect& rect, const KXRect& reference, const KXRect& relative);
