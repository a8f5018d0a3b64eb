#include "kxhost/Host.h"
#include "kxhost/Stage.h"

#include "os/CodePage.h"
#include "os/Library.h"
#include "plugin/Interface.h"

namespace {

// Of the client area, on the screen.
constexpr POINT kOrigin{40, 40};
constexpr SIZE kDefaultSize{960, 540};
constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

template <class Function>
Function* ExportOf(HMODULE library, const char* name)
{
    void* address = reinterpret_cast<void*>(GetProcAddress(library, name));
    if (!address)
        throw std::runtime_error(std::string("Talmora.dll lacks ") + name);
    return reinterpret_cast<Function*>(address);
}

RECT FrameAround(int width, int height)
{
    RECT rect{kOrigin.x, kOrigin.y, kOrigin.x + width, kOrigin.y + height};
    AdjustWindowRect(&rect, kFrameStyle, FALSE);
    return rect;
}

const wchar_t* WindowClass(const wchar_t* name, WNDPROC procedure)
{
    const WNDCLASSW description{.lpfnWndProc = procedure,
                                .hInstance = GetModuleHandleW(nullptr),
                                .hCursor = LoadCursorW(nullptr, IDC_ARROW),
                                .hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
                                .lpszClassName = name};
    RegisterClassW(&description);
    return name;
}

} // namespace

Host::Host() : m_library(LoadLibraryW(os::AnsiToWide(os::ModuleFolder() + "Talmora.dll").c_str()))
{
    if (!m_library)
        throw std::runtime_error("cannot load Talmora.dll: error " + std::to_string(GetLastError()));
    TellStage("loaded Talmora.dll");
}

KXPtr<IUnknown> Host::CreateInstance(Embedding embedding) const
{
    KXPtr<IClassFactory> factory;
    if (embedding == Embedding::Registered) {
        Check(
            CoGetClassObject(__uuidof(MainWindow), CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, com::Out(factory)),
            "CoGetClassObject");
    } else {
        const auto getClassObject = ExportOf<decltype(DllGetClassObject)>(m_library, "DllGetClassObject");
        Check(getClassObject(__uuidof(MainWindow), IID_IClassFactory, com::Out(factory)), "DllGetClassObject");
    }
    KXPtr<IUnknown> control;
    Check(factory->CreateInstance(nullptr, IID_IUnknown, com::Out(control)), "CreateInstance");
    return control;
}

bool Host::CanUnloadNow() const
{
    return ExportOf<decltype(DllCanUnloadNow)>(m_library, "DllCanUnloadNow")() == S_OK;
}

HostedControl& Host::CreateControl(std::optional<RECT> position, Embedding embedding, const PageAddress& page)
{
    if (!m_frame)
        CreateFrame();
    RECT whole{};
    GetClientRect(m_document, &whole);
    HostedControl& control =
        m_controls.emplace_back(CreateInstance(embedding), m_document, position.value_or(whole), embedding, page);
    if (!position)
        m_filling = &control;
    return control;
}

HostedControl& Host::Find(IDispatch* control)
{
    for (HostedControl& hosted : m_controls) {
        if (!control || hosted.Dispatch() == control)
            return hosted;
    }
    throw std::runtime_error("there is no such control");
}

void Host::MoveControl(HostedControl& control, const RECT& position)
{
    if (m_filling == &control)
        m_filling = nullptr;
    control.Move(position);
}

void Host::DestroyControl(HostedControl& control)
{
    if (m_filling == &control)
        m_filling = nullptr;
    m_controls.remove_if([&](const HostedControl& each) { return &each == &control; });
}

void Host::DestroyAll()
{
    while (HasControls())
        DestroyControl(m_controls.front());
    DestroyFrame();
}

void Host::CreateFrame()
{
    const RECT rect = FrameAround(kDefaultSize.cx, kDefaultSize.cy);
    m_frame = CreateWindowExW(0, WindowClass(L"KXHostFrame", &FrameProc), L"Talmora", kFrameStyle, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    m_document = CreateWindowExW(0, WindowClass(L"KXHostDocument", &DefWindowProcW), nullptr,
                                 WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kDefaultSize.cx, kDefaultSize.cy,
                                 m_frame, nullptr, nullptr, nullptr);
    if (!m_document)
        throw std::runtime_error("cannot make a window; is there a display?");
    SetWindowLongPtrW(m_frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(m_frame, SW_SHOW);
    UpdateWindow(m_frame);
}

void Host::DestroyFrame()
{
    if (m_frame)
        DestroyWindow(m_frame);
}

void Host::Resize(int width, int height)
{
    const RECT rect = FrameAround(width, height);
    SetWindowPos(m_frame, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
}

void Host::OnSize()
{
    RECT area{};
    GetClientRect(m_frame, &area);
    MoveWindow(m_document, 0, 0, area.right, area.bottom, TRUE);
    if (m_filling)
        m_filling->Move(area);
}

LRESULT CALLBACK Host::FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (host && message == WM_SIZE && wParam != SIZE_MINIMIZED)
        host->OnSize();
    else if (host && message == WM_NCDESTROY)
        host->m_frame = host->m_document = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
}

void PumpMessages(DWORD milliseconds, HANDLE until)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        // Timers and painting can keep the queue from ever being empty on a busy machine.
        constexpr int kMessagesInARow = 64;
        MSG message{};
        for (int count = 0; count < kMessagesInARow && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++count) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }

        const ULONGLONG elapsed = GetTickCount64() - start;
        if (milliseconds != INFINITE && elapsed >= milliseconds)
            return;
        const DWORD left = milliseconds == INFINITE ? INFINITE : DWORD(milliseconds - elapsed);
        const DWORD woken = MsgWaitForMultipleObjectsEx(until ? 1 : 0, &until, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (until && woken == WAIT_OBJECT_0)
            return;
    }
}
