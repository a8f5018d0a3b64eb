/*
 * Places a tool bar window over a cell, hides it, or shrinks it to nothing.
 */
#include "KXPanel/win/HoverBar.h"

#include "KXPanel/PanelGeometry.h"

void HoverBar::ShowOver(HWND cell, int gap)
{
    if (!Exists())
        return;
    const KXRect rect = GetHoverBarRect(WindowRectOf(cell, m_parent), m_size, ClientRectOf(m_parent).Width(), gap);
    // A repeated call for the same cell ends here, which spares the bar a needless move and
    // repaint.
    if (IsWindowVisible(m_window) && WindowRectOf(m_window, m_parent) == rect)
        return;
    SetParent(m_window, m_parent);
    SetWindowPos(m_window, HWND_TOP, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW);
}

void HoverBar::Hide()
{
    if (IsWindowVisible(m_window))
        ShowWindow(m_window, SW_HIDE);
}

void HoverBar::Collapse()
{
    if (Exists())
        MoveWindow(m_window, 0, 0, 0, 0, TRUE);
}
