/*
 * Makes, moves and destroys the single window of a CKXWindow and brings its messages to the
 * object. CreateWindowOf registers the class, makes the window and then stores the object's
 * address in the window's user data, where Dispatch finds it for each message. DestroyWindow
 * clears that address first. Float and Dock take the window out to the desktop and back to the
 * parent that was noted at creation.
 */
#include "KXPanel/win/KXWindow.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXResult.h"

#include <versionhelpers.h>

#include <mutex>
#include <set>
#include <string>

namespace {

// Found from the address of this function, as a DLL's handle is not that of the host's executable.
// The lookup leaves the reference count alone, so it does not keep the DLL loaded.
HINSTANCE ThisModule()
{
    static const HINSTANCE module = [] {
        HMODULE found = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&ThisModule), &found);
        return found;
    }();
    return module;
}

// A class outlives an unloaded DLL. One that is left over is replaced; one that is in use stays.
void Register(const WNDCLASSW& windowClass)
{
    if (!RegisterClassW(&windowClass) && UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance))
        RegisterClassW(&windowClass);
}

void ChangeStyle(HWND window, LONG_PTR remove, LONG_PTR add)
{
    SetWindowLongPtrW(window, GWL_STYLE, (GetWindowLongPtrW(window, GWL_STYLE) & ~remove) | add);
}

} // namespace

bool CKXWindow::CreateWindowOf(const Style& style, const KXRect& rect, HWND parent)
{
    if (m_window)
        return false;

    RegisterClassOf(style);
    m_window = CreateWindowExW(style.extendedStyle, style.className, L"", style.style, rect.left, rect.top,
                               rect.Width(), rect.Height(), parent, nullptr, ThisModule(), nullptr);
    if (!m_window) {
        // Read at once, before another call can change it.
        const unsigned error = GetLastError();
        KX_Log("Error = %d, %x\n", int(error), error);
        return false;
    }
    m_parent = parent;
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

void CKXWindow::DestroyWindow()
{
    if (!m_window)
        return;
    // From here on messages get the default handling. The base destructor also comes here, when
    // the derived part that WindowProc belongs to is gone.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    ::DestroyWindow(m_window.exchange(nullptr));
}

// Once while this module is loaded, as a panel makes hundreds of windows of one class.
void CKXWindow::RegisterClassOf(const Style& style)
{
    static std::mutex lock;
    static std::set<std::wstring> registered;
    const std::lock_guard hold(lock);
    // The first style given for a class name decides its brush and class style; a later one with
    // the same name changes neither.
    if (registered.insert(style.className).second)
        Register({.style = style.classStyle,
                  .lpfnWndProc = &Dispatch,
                  .hInstance = ThisModule(),
                  .hCursor = LoadCursorW(nullptr, IDC_ARROW),
                  .hbrBackground = style.classBrush,
                  .lpszClassName = style.className});
}

LRESULT CALLBACK CKXWindow::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CKXWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The last message of a window, which also comes when Windows destroys it along with its
    // parent. Clearing the handle keeps DestroyWindow from using it again.
    if (self && message == WM_NCDESTROY) {
        self->m_window = nullptr;
    } else if (self) {
        // An exception that reached the system's message loop would end the host.
        try {
            return self->WindowProc(message, wParam, lParam);
        } catch (...) {
            // After the report, the message gets the default handling below.
            KX_REPORT_FAILURE("CKXWindow::Dispatch");
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CKXWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(m_window, message, wParam, lParam);
}

int CKXWindow::MoveWindow(int x, int y, int width, int height, bool repaint)
{
    ::MoveWindow(m_window, x, y, width, height, repaint);
    return kOk;
}

int CKXWindow::MoveWindowRect(const KXRect& rect, bool repaint)
{
    return MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

void CKXWindow::SetBackground(COLORREF colour)
{
    m_background.reset(CreateSolidBrush(colour));
}

void CKXWindow::Show(bool show)
{
    ShowWindow(m_window, show ? SW_SHOWNA : SW_HIDE);
}

void CKXWindow::ShowOver(const KXRect& rect)
{
    SetWindowPos(m_window, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                 SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOCOPYBITS);
}

// Reads the atomic handle once, so that the test and the call use the same value even if another
// thread changes it in between.
void CKXWindow::Invalidate()
{
    // With a null window, Windows would repaint the whole desktop.
    if (const HWND window = m_window)
        InvalidateRect(window, nullptr, TRUE);
}

void CKXWindow::Float(const KXRect& screenRect)
{
    // SetParent leaves the style alone, and a child of the desktop could not take the keyboard.
    SetParent(m_window, nullptr);
    ChangeStyle(m_window, WS_CHILD, WS_POPUP);
    SetWindowPos(m_window, HWND_TOPMOST, screenRect.left, screenRect.top, screenRect.Width(), screenRect.Height(),
                 SWP_SHOWWINDOW | SWP_FRAMECHANGED);
}

void CKXWindow::Dock(const KXRect& rect)
{
    // Only a top-level window can be topmost, so this is taken off before the window becomes a
    // child again.
    SetWindowPos(m_window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Windows expects the child style to be set before the window gets its parent; Float goes the
    // other way round.
    ChangeStyle(m_window, WS_POPUP, WS_CHILD);
    SetParent(m_window, m_parent);
    SetWindowPos(m_window, HWND_TOP, rect.left, rect.top, rect.Width(), rect.Height(),
                 SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOACTIVATE);
}

KXPoint CursorIn(HWND window)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(window, &cursor);
    return {int(cursor.x), int(cursor.y)};
}

bool KX_IsWindows8OrGreater()
{
    static const bool result = IsWindows8OrGreater();
    return result;
}
