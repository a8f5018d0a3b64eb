#pragma once

#include "KXShow/win/Gdi.h"

// Keeps a tool bar window over the cell that the mouse is on. Without a window it does nothing.
class HoverBar {
public:
    explicit HoverBar(HWND window = nullptr, HWND parent = nullptr, KXSize size = {})
        : m_window(window), m_parent(parent), m_size(size)
    {
    }

    bool Exists() const { return m_window != nullptr; }
    void ShowOver(HWND cell, int gap);
    void Hide();
    // Takes it out of sight without hiding it.
    void Collapse();

private:
    const HWND m_window;
    const HWND m_parent;
    const KXSize m_size;
};
