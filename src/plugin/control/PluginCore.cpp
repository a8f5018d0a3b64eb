#include "plugin/control/PluginCore.h"

#include "KXCore/KXCore.h"
#include "KXPanel/win/GdiPlus.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXUrl.h"
#include "os/Library.h"
#include "plugin/LinkedModules.h"
#include "plugin/storage/PageSite.h"
#include "plugin/storage/SitePlaces.h"

namespace {

constexpr char kConfigurationFile[] = "TalmoraConfig.xml";
constexpr char kTipPicture[] = "pic\\tip_solid_blue.png";
constexpr size_t kFeatureCount = 36;

std::array<std::atomic<bool>, kFeatureCount> g_features{};

LRESULT CALLBACK KXBrowserWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const com::ModuleLock whileInside;
    CKXPluginCore& core = CKXPluginCore::Instance();
    const WNDPROC previous = core.GetOldWindowProc(window);
    if (!previous)
        return 1;
    if (message == WM_DESTROY)
        com::Guard([&] { core.UnhookBrowserWindow(window); });
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

} // namespace

void KXInitFeatureFlags()
{
    for (auto& feature : g_features)
        feature = true;
}

bool KXHasFeature(int number)
{
    return size_t(number) < kFeatureCount && g_features[size_t(number)];
}

CKXPluginCore& CKXPluginCore::Instance()
{
    static CKXPluginCore instance;
    return instance;
}

void CKXPluginCore::HookBrowserWindow(HWND window)
{
    const CKXGuard guard(m_controlLock);
    if (!m_gdiPlusToken) {
        const Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok)
            m_gdiPlusToken = token;
    }
    if (!m_running)
        StartCore();
    m_hookMap.Hook(window, &KXBrowserWindowProc);
    ++m_controlWindows;
}

void CKXPluginCore::UnhookBrowserWindow(HWND window)
{
    const CKXGuard guard(m_controlLock);
    m_hookMap.Unhook(window);
    StopWhatIsUnused();
}

void CKXPluginCore::OnControlWindowDestroyed()
{
    const CKXGuard guard(m_controlLock);
    --m_controlWindows;
    StopWhatIsUnused();
}

void CKXPluginCore::SetInvalidateCore(const PageSite& site, bool keepRunning)
{
    const CKXGuard guard(m_controlLock);
    if (keepRunning)
        m_keepingCore.insert(site.Origin());
    else
        m_keepingCore.erase(site.Origin());
}

void CKXPluginCore::RequestStop(const PageSite& site)
{
    const CKXGuard guard(m_controlLock);
    m_keepingCore.erase(site.Origin());
    m_stopRequested = true;
    StopWhatIsUnused();
}

void CKXPluginCore::StartCore()
{
    const std::string path = GetModuleDir() + kConfigurationFile;
    KX_LogText(path.c_str());
    m_running.emplace();
    KXInstallWriteCheck();
    KXCore_Init(path.c_str(), LinkedModules());
}

void CKXPluginCore::StopWhatIsUnused()
{
    // A browser window hears of its end before the controls in it do, so their players may still be running.
    if (m_controlWindows > 0)
        return;
    const bool unhooked = m_hookMap.IsEmpty();
    const bool requested = std::exchange(m_stopRequested, false);
    if (m_running && m_keepingCore.empty() && (requested || unhooked)) {
        KXCore_Uninit();
        m_running.reset();
    }
    if (unhooked && m_gdiPlusToken)
        Gdiplus::GdiplusShutdown(*std::exchange(m_gdiPlusToken, std::nullopt));
}

int CKXPluginCore::Login(std::string_view ip, std::string_view user)
{
    const CKXGuard guard(m_controlLock);
    m_ip = ip;
    m_user = user;
    return kOk;
}

std::string CKXPluginCore::GetModuleDir()
{
    return os::ModuleFolder();
}

int CKXPluginCore::ViewOpenUrl(IMRVVideoPanel* panel, int view, const char* url)
{
    KX_Log("==============================================================> url = %s",
           KX_MaskUrl(url ? url : "").c_str());
    return KXCore_ViewOpenUrl(panel, view, url);
}

void CKXPluginCore::ViewDrawMotionDetection(IMRVVideoPanel* panel, int view, int rows, int columns,
                                            const MotionMask& mask, bool force)
{
    (force ? KXCore_ViewForceDrawMotionDetection : KXCore_ViewDrawMotionDetection)(panel, view, rows, columns, mask);
}

int CKXPluginCore::ViewSetDrawTips(IMRVVideoPanel* panel, int view, const std::string& text)
{
    return KXCore_ViewSetDrawTips(panel, view, text, GetModuleDir().append(kTipPicture));
}
