// The picture viewer's entry points as the system's host program for DLLs calls them. Like the real viewer, it stays
// while it shows the picture, so that a test sees it running with the command line that started it; the rig ends it.
#include <windows.h>

namespace {

constexpr DWORD kShownForMs = 120'000;

} // namespace

extern "C" __declspec(dllexport) void WINAPI imageview_fullscreenW(HWND, HINSTANCE, const wchar_t*, int)
{
    Sleep(kShownForMs);
}

extern "C" __declspec(dllexport) void WINAPI imageview_fullscreen(HWND, HINSTANCE, const char*, int)
{
    Sleep(kShownForMs);
}
