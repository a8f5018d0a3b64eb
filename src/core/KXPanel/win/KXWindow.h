#pragma once

#include "KXShow/win/Gdi.h"

#include <atomic>

// The base of the display's windows: owns one window, and is handed its messages. A derived class that handles
// messages calls DestroyWindow in its own destructor.
class CKXWindow {
public:
    CKXWindow() = default;
    virtual ~CKXWindow() { DestroyWindow(); }
    CKXWindow(const CKXWindow&) = delete;
    CKXWindow& operator=(const CKXWindow&) = delete;

    // False when that failed or the window exists already.
    virtual bool Create(int x, int y, int width, int height, HWND parent) = 0;
    virtual int MoveWindow(int x, int y, int width, int height, bool repaint = true);
    virtual int MoveWindowRect(const KXRect& rect, bool repaint = true);

    void SetBackground(COLORREF colour);
    HBRUSH Background() const { return m_background.get(); }

    // Null before Create, and once the window is destroyed, be it with its parent.
    HWND Window() const { return m_window; }
    // The parent given to Create, even while the window is elsewhere for full screen.
    HWND Parent() const { return m_parent; }
    KXRect ClientRect() const { return ClientRectOf(m_window); }
    bool IsVisible() const { return IsWindowVisible(m_window); }
    void Show(bool show);
    // Moves and shows it at once, and leaves the repainting to the caller, as a panel moves hundreds at a time.
    void ShowOver(const KXRect& rect);
    // Repaints all of it. Safe on any thread.
    void Invalidate();

    // Moves the window above everything on the desktop, and back into its parent.
    void Float(const KXRect& screenRect);
    void Dock(const KXRect& rect);

protected:
    struct Style {
        const wchar_t* className = nullptr;
        UINT classStyle = CS_HREDRAW | CS_VREDRAW;
        HBRUSH classBrush = nullptr;
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        DWORD extendedStyle = 0;
    };

    // Makes the window, hidden. WindowProc is called for the messages that come after this.
    bool CreateWindowOf(const Style& style, const KXRect& rect, HWND parent);
    void DestroyWindow();
    // An override passes on to this what it does not handle.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static void RegisterClassOf(const Style& style);
    static LRESULT CALLBACK Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Atomic for Invalidate on other threads, as a panel may make an item's window while a record reaches it.
    std::atomic<HWND> m_window = nullptr;
    HWND m_parent = nullptr;
    GdiObject<HBRUSH> m_background;
};

// The point in a mouse message's lParam; both halves are signed.
inline KXPoint MousePoint(LPARAM lParam)
{
    return {short(LOWORD(lParam)), short(HIWORD(lParam))};
}

// The cursor in a window's client coordinates.
KXPoint CursorIn(HWND window);
bool KX_IsWindows8OrGreater();
