/*
 * Shows a popup window with a child of the same size, and records the messages that reach the
 * popup from WM_USER up to, but not including, WM_APP. Both windows share one class and one window
 * procedure. Only the popup's user data points to the object, so the child's messages are not
 * recorded. As that pointer is raw, the object cannot be copied.
 */
#pragma once

#include "os/win/Windows.h"
#include "support/Screen.h"

#include <string>
#include <vector>

namespace test {

// A frameless top-level window, with one child that fills it, as the control has.
class TopWindow {
public:
    struct Message {
        UINT id = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;

        bool operator==(const Message&) const = default;
    };

    // Has to match the WHITE_BRUSH of the window class.
    static constexpr Rgb kColour{255, 255, 255};

    explicit TopWindow(Area area)
    {
        const WNDCLASSW windowClass{.lpfnWndProc = &WindowProc,
                                    .hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
                                    .lpszClassName = L"TestWindow"};
        // For a second object the class is registered already and this call fails; CreateWindowW
        // then finds the first registration.
        RegisterClassW(&windowClass);
        m_window = CreateWindowW(L"TestWindow", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, area.x, area.y,
                                 area.width, area.height, nullptr, nullptr, nullptr, nullptr);
        m_child = CreateWindowW(L"TestWindow", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, area.width,
                                area.height, m_window, nullptr, nullptr, nullptr);
        // Set once both windows exist, so nothing that is sent during their creation is recorded.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // Paints what is pending now, without waiting for a message loop.
        RedrawWindow(m_window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    // The child is destroyed along with its parent.
    ~TopWindow() { DestroyWindow(m_window); }
    TopWindow(const TopWindow&) = delete;
    TopWindow& operator=(const TopWindow&) = delete;

    HWND Window() const { return m_window; }
    HWND Child() const { return m_child; }

    // The messages from WM_USER up that the top-level window has received.
    std::vector<Message> messages;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<TopWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message >= WM_USER && message < WM_APP)
            self->messages.push_back({message, wParam, lParam});
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
    HWND m_child = nullptr;
};

} // namespace test
