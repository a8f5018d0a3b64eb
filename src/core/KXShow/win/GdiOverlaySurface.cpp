/*
 * Lets a painter draw straight into a window, or into a kept bitmap of the client area's size. The
 * buffered way blacks out the last drawing, has GDI measure the new one, and copies the area of
 * both to the window. The painted area is carried from one call to the next.
 */
#include "KXShow/win/GdiOverlaySurface.h"

namespace {

// For what wide pens and smoothed text leave just outside the bounds that GDI reports.
constexpr int kBoundsMargin = 4;

} // namespace

void GdiOverlaySurface::PaintDirect(HWND window, const Painter& painter)
{
    painter(WindowDC(window));
}

void GdiOverlaySurface::PaintBuffered(HWND window, const Painter& painter)
{
    if (!EnsureBuffer(window))
        return;

    const RECT before = m_painted;
    const std::optional<RECT> painted = Paint(painter);
    if (!painted)
        return;
    m_painted = *painted;
    RECT changed;
    // The old area is copied too, which wipes the last drawing off the window. When both are
    // empty, UnionRect returns zero and nothing is copied.
    if (UnionRect(&changed, &before, &m_painted)) {
        const KXRect area = ToRect(changed);
        BitBlt(WindowDC(window), area.left, area.top, area.Width(), area.Height(), m_dc.get(), area.left, area.top,
               SRCCOPY);
    }
}

bool GdiOverlaySurface::EnsureBuffer(HWND window)
{
    const KXSize size = ClientRectOf(window).Size();
    if (m_dc && m_bitmap && window == m_window && size == m_size)
        return true;

    const WindowDC windowDC(window);
    m_dc.reset(CreateCompatibleDC(windowDC));
    m_bitmap.reset(CreateCompatibleBitmap(windowDC, size.width, size.height));
    if (!m_dc || !m_bitmap)
        return false;
    SelectObject(m_dc.get(), m_bitmap.get());
    m_window = window;
    m_size = size;
    // Counting a new buffer as painted all over makes the next Paint fill it with black and the
    // copy cover the whole window.
    m_painted = ToWin32(KXRect::FromSize(size));
    return true;
}

// Gives the bounds of what the painter drew, unless it gave up the window.
std::optional<RECT> GdiOverlaySurface::Paint(const Painter& painter)
{
    const HDC dc = m_dc.get();
    if (!IsRectEmpty(&m_painted))
        FillRect(dc, &m_painted, BlackBrush());

    // Measuring starts after the fill, so the black does not count as drawn.
    SetBoundsRect(dc, nullptr, DCB_RESET | DCB_ENABLE);
    const int state = SaveDC(dc);
    const bool isWanted = painter(dc);
    RestoreDC(dc, state);
    if (!isWanted)
        return std::nullopt;

    RECT bounds{};
    if ((GetBoundsRect(dc, &bounds, 0) & DCB_SET) != DCB_SET)
        return RECT{};
    return ToWin32(ToRect(bounds).Inflated(kBoundsMargin));
}
