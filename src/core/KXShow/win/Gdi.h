// Owners of GDI's handles, and the conversions between Win32's geometry and ours.
#pragma once

#include "KXMedia/KXGeometry.h"
#include "os/win/Windows.h"

#include <memory>
#include <type_traits>

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};

// A pen, brush, font, bitmap or region: GdiObject<HPEN> pen(CreatePen(...)).
template <class Handle>
using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectDeleter>;

struct MemoryDCDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
using MemoryDC = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDCDeleter>;

class WindowDC {
public:
    explicit WindowDC(HWND window) : m_window(window), m_dc(GetDC(window)) {}
    ~WindowDC() { ReleaseDC(m_window, m_dc); }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    operator HDC() const { return m_dc; }

private:
    const HWND m_window;
    const HDC m_dc;
};

// A window's device context, kept across calls. The system takes a cached one back as the window is destroyed and may
// lend it to another window then, so it is given back only while it is still this window's: giving it back later
// would take it from that other window. Its visible region is worked out as it is taken, also when the system lends
// the one that the window had last.
class KeptWindowDC {
public:
    explicit KeptWindowDC(HWND window) : m_window(window), m_dc(TakeAnew(window)) {}
    ~KeptWindowDC()
    {
        if (IsWindow(m_window) && WindowFromDC(m_dc) == m_window)
            ReleaseDC(m_window, m_dc);
    }
    KeptWindowDC(const KeptWindowDC&) = delete;
    KeptWindowDC& operator=(const KeptWindowDC&) = delete;

    operator HDC() const { return m_dc; }

private:
    static HDC TakeAnew(HWND window)
    {
        // A clip region of the caller's, even an empty one, has the region worked out; the DC then owns it.
        HRGN nothing = CreateRectRgn(0, 0, 0, 0);
        const HDC dc = GetDCEx(window, nothing, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_CLIPCHILDREN | DCX_EXCLUDERGN);
        if (!dc)
            DeleteObject(nothing);
        return dc;
    }

    const HWND m_window;
    const HDC m_dc;
};

// The device context of a WM_PAINT.
class PaintDC {
public:
    explicit PaintDC(HWND window) : m_window(window) { BeginPaint(window, &m_paint); }
    ~PaintDC() { EndPaint(m_window, &m_paint); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;

    operator HDC() const { return m_paint.hdc; }

private:
    const HWND m_window;
    PAINTSTRUCT m_paint{};
};

// Selects an object into a device context, and the previous one back at the end.
class GdiSelection {
public:
    [[nodiscard]] GdiSelection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~GdiSelection() { SelectObject(m_dc, m_previous); }
    GdiSelection(const GdiSelection&) = delete;
    GdiSelection& operator=(const GdiSelection&) = delete;

private:
    const HDC m_dc;
    const HGDIOBJ m_previous;
};

inline KXRect ToRect(const RECT& rect)
{
    return {int(rect.left), int(rect.top), int(rect.right), int(rect.bottom)};
}

inline RECT ToWin32(const KXRect& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

inline void FillRect(HDC dc, const KXRect& rect, HBRUSH brush)
{
    const RECT area = ToWin32(rect);
    FillRect(dc, &area, brush);
}

inline HBRUSH BlackBrush()
{
    return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}

// These give an all-zero rectangle for a window that does not exist.
inline KXRect ClientRectOf(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    return ToRect(rect);
}

// In screen coordinates, or in the client coordinates of another window.
inline KXRect WindowRectOf(HWND window, HWND relativeTo = nullptr)
{
    RECT rect{};
    if (GetWindowRect(window, &rect) && relativeTo)
        MapWindowPoints(nullptr, relativeTo, reinterpret_cast<POINT*>(&rect), 2);
    return ToRect(rect);
}
