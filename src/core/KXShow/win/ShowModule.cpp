#include "KXShow/win/ShowModule.h"

#include "KXMedia/KXModule.h"
#include "KXShow/MRVVideoShow.h"
#include "KXShow/win/GdiOverlaySurface.h"
#include "KXShow/win/MRVOpenglPlayer.h"
#include "KXShow/win/MRVPlayerSmartFrame.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXString.h"

#include <mutex>

namespace {

constexpr size_t kShowWorkers = 8;
constexpr int kShowsEndMs = 5000;

class WindowsShowDevice final : public ShowDevice {
public:
    std::unique_ptr<ShowRenderer> CreateRenderer(HWND window, PictureKind kind) override
    {
        return std::make_unique<MRVOpenglPlayer>(window, kind);
    }

    std::unique_ptr<OverlaySurface> CreateOverlaySurface() override { return std::make_unique<GdiOverlaySurface>(); }

    bool IsVisible(HWND window) const override { return IsWindowVisible(window); }

    bool Exists(HWND window) const override { return IsWindow(window); }

    KXRect GetScreenRect(HWND window) const override
    {
        const KXRect client = ClientRectOf(window);
        POINT origin{};
        return !client.IsEmpty() && ClientToScreen(window, &origin) ? client.Moved(origin.x, origin.y) : KXRect();
    }

    void Repaint(HWND window) override { InvalidateRect(window, nullptr, TRUE); }
};

WindowsShowDevice g_device;

CKXMutex g_moduleLock;
int g_initCount = 0;
// Each show shares it, so a show may outlive the module.
std::shared_ptr<CKXThreadPool> g_pool;

// The system's OpenGL starts once in a process, as a pixel format is first asked for. Under Wine that start takes the X
// display for itself, and hangs when the page's thread moves a window at that moment, as it does with a popup. Here, on
// the thread that starts the engine before any view is drawn, no window work can meet it. The log tells on which thread
// it ran, and MRVOpenglPlayer where the first context was made.
void StartOpenGL()
{
    static std::once_flag started;
    std::call_once(started, [] {
        const WindowDC screen(nullptr);
        PIXELFORMATDESCRIPTOR descriptor{};
        DescribePixelFormat(screen, 1, sizeof(descriptor), &descriptor);
        KX_Log("OpenGL started on thread %lu", static_cast<unsigned long>(GetCurrentThreadId()));
    });
}

int KXShow_Init(const CKXXmlNode* /*configuration*/)
{
    StartOpenGL();
    const CKXGuard guard(g_moduleLock);
    if (g_initCount++ == 0)
        g_pool = std::make_shared<CKXThreadPool>(kShowWorkers, "IMRVVideoShowThread", kLevelPool);
    return kOk;
}

int KXShow_UnInit()
{
    const CKXGuard guard(g_moduleLock);
    if (g_initCount == 0)
        return kWrongState;
    if (--g_initCount == 0) {
        g_pool.reset();
        // Shows let go a moment ago may still be drawing on the pool; none is to draw once the engine has stopped.
        IMRVVideoShow::WaitForEndingShows(kShowsEndMs);
    }
    return kOk;
}

KXPtr<IKXInterface> KXShow_CreateInterface(const char* name, const char* /*url*/)
{
    if (name && KX_EqualNoCase(name, IKXShowDrawOSD::kName))
        return KXMake<IMRVPlayerSmartFrame>();
    if (!name || !KX_EqualNoCase(name, IKXShow::kName))
        return nullptr;
    const CKXGuard guard(g_moduleLock);
    return KXMake<IMRVVideoShow>(g_device, g_pool, KXMake<IMRVPlayerSmartFrame>());
}

} // namespace

int KXShow_GetModuleOps(KXModuleOps* ops)
{
    return KX_FillModuleOps(ops,
                            {.init = KXShow_Init, .uninit = KXShow_UnInit, .createInterface = KXShow_CreateInterface});
}
