#pragma once

#include "KXCore/download/DownloadApi.h"
#include "KXCore/talk/TalkApi.h"
#include "plugin/control/WindowHookMap.h"
#include "plugin/flat/DeviceFunctions.h"
#include "plugin/flat/DrawingFunctions.h"
#include "plugin/flat/PanelFunctions.h"
#include "plugin/flat/PlaybackFunctions.h"
#include "plugin/flat/ViewFunctions.h"

#include <optional>
#include <set>
#include <string>

class CMainWindow;
class PageSite;

// The process-wide table of features, by number, that IQueryNewVerInfo answers from.
void KXInitFeatureFlags();
bool KXHasFeature(int number);

// What all controls of a process share. It starts GDI+ and the engine with the first control's window, and stops them
// once the browser windows above the controls are gone too, so that going from page to page does not restart them.
// Lock order: ControlLock, the hook map's own lock.
class CKXPluginCore {
public:
    static CKXPluginCore& Instance();
    // Held while a control's window is made or destroyed; it guards the state of the engine and the hooks.
    static CKXMutex& ControlLock() { return Instance().m_controlLock; }

    // For each new control window, which also counts as a user of the engine until OnControlWindowDestroyed.
    void HookBrowserWindow(HWND window);
    void UnhookBrowserWindow(HWND window);
    void OnControlWindowDestroyed();
    WNDPROC GetOldWindowProc(HWND window) const { return m_hookMap.Find(window); }

    // While a site has asked this, the last browser window leaves the engine running; a site changes only its own
    // wish.
    void SetInvalidateCore(const PageSite& site, bool keepRunning);
    // Stops the engine as soon as no control has a window, whatever browser windows remain, unless another site has
    // asked to keep it running.
    void RequestStop(const PageSite& site);

    // Nothing logs in with these, so the password is not taken at all.
    int Login(std::string_view ip, std::string_view user);
    void SetLastControl(CMainWindow* control) { m_lastControl = control; }
    void ForgetControl(CMainWindow* control) { m_lastControl.compare_exchange_strong(control, nullptr); }
    // In the ANSI code page, with its closing backslash.
    static std::string GetModuleDir();

    // Logs the URL, without its secrets.
    static int ViewOpenUrl(IMRVVideoPanel* panel, int view, const char* url);
    // Without keys.
    static int CreatePlugin(KXDevicePtr& device, const char* url)
    {
        return KXCore_CreatePlugin(device, url, nullptr, nullptr);
    }
    static void ViewDrawMotionDetection(IMRVVideoPanel* panel, int view, int rows, int columns, const MotionMask& mask,
                                        bool force);
    // With the picture that lies in the module's folder.
    static int ViewSetDrawTips(IMRVVideoPanel* panel, int view, const std::string& text);

    // The other forwarders are the flat functions themselves.
    static constexpr auto& PanelCreate = KXCore_PanelCreate;
    static constexpr auto& PanelDestroy = KXCore_PanelDestroy;
    static constexpr auto& PanelSetSplitNum = KXCore_PanelSetSplitNum;
    static constexpr auto& PanelPageDown = KXCore_PanelPageDown;
    static constexpr auto& PanelPageUp = KXCore_PanelPageUp;
    static constexpr auto& PanelSetFullScreen = KXCore_PanelSetFullScreen;
    static constexpr auto& PanelResize = KXCore_PanelResize;
    static constexpr auto& PanelGetSelectView = KXCore_PanelGetSelectView;
    static constexpr auto& PanelSetSelectView = KXCore_PanelSetSelectView;
    static constexpr auto& PanelGetZoomView = KXCore_PanelGetZoomView;
    static constexpr auto& PanelSetZoomView = KXCore_PanelSetZoomView;
    static constexpr auto& PanelForwardMouseWheel = KXCore_PanelForwardMouseWheel;
    static constexpr auto& PanelEnableZoom = KXCore_PanelEnableZoom;

    static constexpr auto& DestroyPlugin = KXCore_DestroyPlugin;
    static constexpr auto& PluginStartUpgrade = KXCore_PluginStartUpgrade;
    static constexpr auto& PluginStopUpgrade = KXCore_PluginStopUpgrade;
    static constexpr auto& PluginGetUpgradeStatus = KXCore_PluginGetUpgradeStatus;
    static constexpr auto& PluginGetUpgradeProgress = KXCore_PluginGetUpgradeProgress;
    static constexpr auto& PluginImportConfig = KXCore_PluginImportConfig;
    static constexpr auto& PluginExportConfig = KXCore_PluginExportConfig;
    static constexpr auto& PluginDownloadCert = KXCore_PluginDownloadCert;
    static constexpr auto& PluginInstallCert = KXCore_PluginInstallCert;
    static constexpr auto& TalkStop = KXCore_TalkStop;

    static constexpr auto& ViewOpenFiles = KXCore_ViewOpenFiles;
    static constexpr auto& ViewClose = KXCore_ViewClose;
    static constexpr auto& ViewPlay = KXCore_ViewPlay;
    static constexpr auto& ViewStop = KXCore_ViewStop;
    static constexpr auto& ViewClearZoom = KXCore_ViewClearZoom;
    static constexpr auto& ViewInvalidate = KXCore_ViewInvalidate;
    static constexpr auto& ViewEnableShowSmart = KXCore_ViewEnableShowSmart;
    static constexpr auto& ViewSnapShot = KXCore_ViewSnapShot;
    static constexpr auto& ViewSetAudio = KXCore_ViewSetAudio;
    static constexpr auto& ViewGetBitrate = KXCore_ViewGetBitrate;
    static constexpr auto& ViewGetState = KXCore_ViewGetState;
    static constexpr auto& ViewAddRecorder = KXCore_ViewAddRecorder;
    static constexpr auto& ViewRemoveRecorder = KXCore_ViewRemoveRecorder;
    static constexpr auto& ViewRefresh = KXCore_ViewRefresh;

    static constexpr auto& ViewPlaybackSpeed = KXCore_ViewPlaybackSpeed;
    static constexpr auto& ViewPlaybackPause = KXCore_ViewPlaybackPause;
    static constexpr auto& ViewPlaybackResume = KXCore_ViewPlaybackResume;
    static constexpr auto& ViewPlaybackSeekTime = KXCore_ViewPlaybackSeekTime;
    static constexpr auto& ViewPlaybackStep = KXCore_ViewPlaybackStep;
    static constexpr auto& ViewGetPlaybackTime = KXCore_ViewGetPlaybackTime;
    static constexpr auto& ViewGetPlaybackPos = KXCore_ViewGetPlaybackPos;
    static constexpr auto& ViewSetPlaybackPos = KXCore_ViewSetPlaybackPos;
    static constexpr auto& PanelStartSync = KXCore_PanelStartSync;
    static constexpr auto& PanelStopSync = KXCore_PanelStopSync;
    static constexpr auto& PanelGetSyncState = KXCore_PanelGetSyncState;

    static constexpr auto& ViewStartDraw = KXCore_ViewStartDraw;
    static constexpr auto& ViewSetDrawRange = KXCore_ViewSetDrawRange;
    static constexpr auto& ViewClearDraw = KXCore_ViewClearDraw;
    static constexpr auto& ViewDrawSmartLine = KXCore_ViewDrawSmartLine;
    static constexpr auto& ViewDrawSmartArea = KXCore_ViewDrawSmartArea;
    static constexpr auto& ViewGetSmartPoints = KXCore_ViewGetSmartPoints;
    static constexpr auto& ViewGetMotionDetection = KXCore_ViewGetMotionDetection;
    static constexpr auto& ViewDrawAreaCover = KXCore_ViewDrawAreaCover;
    static constexpr auto& ViewGetAreaRect = KXCore_ViewGetAreaRect;
    static constexpr auto& PanelDeleteSelectCover = KXCore_PanelDeleteSelectCover;
    static constexpr auto& ViewDeleteAllCover = KXCore_ViewDeleteAllCover;
    static constexpr auto& ViewDrawTime = KXCore_ViewDrawTime;
    static constexpr auto& ViewDrawChannelName = KXCore_ViewDrawChannelName;
    static constexpr auto& ViewGetOSDPosition = KXCore_ViewGetOSDPosition;
    static constexpr auto& ViewClearOSD = KXCore_ViewClearOSD;
    static constexpr auto& ViewSetTextOverlayMargin = KXCore_ViewSetTextOverlayMargin;
    static constexpr auto& PanelEnableLineCount = KXCore_PanelEnableLineCount;
    static constexpr auto& ViewDrawLineCount = KXCore_ViewDrawLineCount;
    static constexpr auto& ViewDrawPeopleCountingRect = KXCore_ViewDrawPeopleCountingRect;
    static constexpr auto& PanelGetPeopleCountingRectPoint = KXCore_PanelGetPeopleCountingRectPoint;
    static constexpr auto& ViewDrawMaxObj = KXCore_ViewDrawMaxObj;
    static constexpr auto& ViewDrawMinObj = KXCore_ViewDrawMinObj;
    static constexpr auto& ViewGetMaxMinObj = KXCore_ViewGetMaxMinObj;

    static constexpr auto& DownloadOpenLive = KXCore_DownloadOpenLive;
    static constexpr auto& DownloadOpenFiles = KXCore_DownloadOpenFiles;
    static constexpr auto& DownloadClose = KXCore_DownloadClose;
    static constexpr auto& DownloadStart = KXCore_DownloadStart;
    static constexpr auto& DownloadStop = KXCore_DownloadStop;
    static constexpr auto& DownloadGetState = KXCore_DownloadGetState;
    static constexpr auto& DownloadGetProgress = KXCore_DownloadGetProgress;
    static constexpr auto& DownloadGetBitrate = KXCore_DownloadGetBitrate;
    static constexpr auto& DownloadGetLastFile = KXCore_DownloadGetLastFile;

private:
    void StartCore();
    void StopWhatIsUnused();

    CKXMutex m_controlLock;
    CKXWindowHookMap m_hookMap;
    int m_controlWindows = 0;
    std::optional<ULONG_PTR> m_gdiPlusToken;
    // Held while the engine runs, for its threads.
    std::optional<com::ModuleLock> m_running;
    // The origins of the sites that asked to keep the engine running.
    std::set<std::wstring> m_keepingCore;
    bool m_stopRequested = false;

    std::string m_ip;
    std::string m_user;
    std::atomic<CMainWindow*> m_lastControl = nullptr;
};
