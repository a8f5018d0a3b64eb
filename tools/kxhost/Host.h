#pragma once

#include "kxhost/HostedControl.h"

#include <functional>
#include <list>
#include <optional>

// Stands in for a browser: a frame, a document window that fills it, and controls in that.
class Host {
public:
    // Loads Talmora.dll from the program's own folder.
    Host();
    ~Host() { DestroyAll(); }

    // A control without a position fills the window, and follows its size. A window that is gone is made again.
    HostedControl& CreateControl(std::optional<RECT> position, Embedding embedding, const PageAddress& page);
    // Null means the oldest. Throws when there is no such control.
    HostedControl& Find(IDispatch* control);
    bool HasControls() const { return !m_controls.empty(); }
    void MoveControl(HostedControl& control, const RECT& position);
    void DestroyControl(HostedControl& control);

    bool IsOpen() const { return m_frame != nullptr; }
    void Resize(int width, int height);
    // Controls that are still in it lose their windows with it.
    void DestroyFrame();
    void DestroyAll();

    bool CanUnloadNow() const;

private:
    static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void CreateFrame();
    void OnSize();
    KXPtr<IUnknown> CreateInstance(Embedding embedding) const;

    HMODULE m_library = nullptr;
    HWND m_frame = nullptr;
    HWND m_document = nullptr;
    std::list<HostedControl> m_controls;
    HostedControl* m_filling = nullptr;
};

// Handles window messages until the time has passed, or until the handle is signalled if there is one.
void PumpMessages(DWORD milliseconds, HANDLE until = nullptr);
