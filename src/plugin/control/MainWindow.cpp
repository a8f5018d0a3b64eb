#include "plugin/control/MainWindow.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXString.h"
#include "plugin/control/PanelCallback.h"
#include "plugin/control/PluginCore.h"
#include "plugin/text/PageTexts.h"

namespace {

// Two levels above the control, or as near to that as the host has windows.
HWND BrowserWindowOf(HWND control)
{
    HWND parent = GetParent(control);
    HWND grandparent = GetParent(parent);
    return grandparent ? grandparent : parent;
}

std::wstring_view WideTextAt(UINT_PTR address)
{
    return address ? reinterpret_cast<const wchar_t*>(address) : L"";
}

std::wstring StringAt(WPARAM address)
{
    return address ? os::AnsiToWide(reinterpret_cast<const CKXString*>(address)->View()) : std::wstring();
}

std::unique_ptr<Report3D> TakeReport(WPARAM address)
{
    return std::unique_ptr<Report3D>(reinterpret_cast<Report3D*>(address));
}

} // namespace

CMainWindow::CMainWindow(IUnknown* outer) : Object(outer)
{
    KXInitFeatureFlags();
    CKXPluginCore::Instance().SetLastControl(this);
}

IUnknown* CMainWindow::FindInterface(REFIID iid)
{
    IUnknown* found = FindAutomationInterface(iid);
    return found ? found : FindControlInterface(iid);
}

void CMainWindow::FinalRelease()
{
    // A host may let go without closing the control, and a page may have called one that never had a window.
    DestroyControlWindow();
    Guard([this] { ReleaseEverything(); });
    CKXPluginCore::Instance().ForgetControl(this);
}

LRESULT CMainWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The page may drop its last reference while it hears an event.
    const auto self = KXRetain(Inner());
    LRESULT result = 0;
    Guard([&] { result = HandleMessage(message, wParam, lParam); });
    return result;
}

LRESULT CMainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HandleReport(message, wParam, lParam))
        return 0;
    if (message == WM_CTLCOLORSTATIC)
        return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
    if (message == WM_MOUSEWHEEL) {
        ForwardMouseWheel(wParam, lParam);
        return 0;
    }
    if (message == WM_TIMER && OnTimer(wParam))
        return 0;

    const LRESULT result = OleControl::WindowProc(message, wParam, lParam);
    if (message == WM_DESTROY)
        OnDestroy();
    else if (message == WM_SIZE)
        OnSize(LOWORD(lParam), HIWORD(lParam));
    else if (message == WM_SETFOCUS && IsInPlaceActive() && m_childWindow && !IsChild(Window(), GetFocus()))
        SetFocus(m_childWindow);
    return result;
}

bool CMainWindow::HandleReport(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kMsgViewSelected: m_events.Fire_IGetViewInfo(std::to_wstring(int(lParam))); break;
    case kMsgDiskFull: m_events.Fire_IDiskFullEvent(L""); break;
    case kMsgDownloadProgress: m_events.Fire_IDownloadEvent(int(wParam), int(lParam)); break;
    case kMsgNewVersion: m_events.Fire_IGetNewVer(WideTextAt(wParam), WideTextAt(UINT_PTR(lParam))); break;
    case kMsgUpgradeDownloaded: m_events.Fire_IOnlineUpgradeDownloadRet(int(wParam)); break;
    case kMsgUpgradeRate: m_events.Fire_IOnlineUpgradeRate(int(wParam)); break;
    case kMsgHostMaximize: OnViewDblClick(wParam, int(lParam)); break;
    case kMsgViewsChanged: OnViewsChanged(); break;
    case kMsgAlarmPass: OnAlarmPass(); break;
    case kMsgLogoFetched: OnLogoFetched(); break;
    case kMsgConnectState: m_events.Fire_ConnectState(int(lParam)); break;
    case kMsgHostRightButtonUp: OnRightClick(); break;
    case kMsgViewsExchanged: OnExchangeView(int(wParam), int(lParam)); break;
    case kMsg3DInfo: On3DInfo(wParam, int(lParam)); break;
    case kMsgHostLeftButtonUp: m_events.Fire_ILButtonUp(); break;
    case kMsgHostStreamSlow: m_events.Fire_INetworkBad(int(wParam)); break;
    case kMsgHostFace:
    case kMsgHostHumanShape:
    case kMsgHostVehicleShape: OnCaptureChosen(message, wParam, lParam); break;
    case kMsgCloudStatus:
        if (const std::wstring text = StringAt(wParam); !text.empty())
            m_events.Fire_ICloudStatus(text);
        break;
    case kMsgCloudIdInvalid:
        if (const std::wstring text = StringAt(wParam); !text.empty())
            m_events.Fire_IP2PCloudidInvalid(text);
        break;
    default: return false;
    }
    return true;
}

void CMainWindow::OnCreate()
{
    const CKXGuard guard(CKXPluginCore::ControlLock());
    const KXRect area = ClientRect();
    m_childWindow = CreateWindowExW(0, L"Static", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                                    0, area.Width(), area.Height(), Window(), nullptr, com::ModuleInstance(), nullptr);
    CKXPluginCore::Instance().HookBrowserWindow(BrowserWindowOf(Window()));
    m_usesCore = true;
    // Last, since the page may start to call the control as soon as it has the focus.
    UIActivate();
}

void CMainWindow::OnDestroy()
{
    const CKXGuard guard(CKXPluginCore::ControlLock());
    ReleaseEverything();
    DropPending3DInfo();
    m_childWindow = nullptr;
    if (std::exchange(m_usesCore, false))
        CKXPluginCore::Instance().OnControlWindowDestroyed();
}

void CMainWindow::ReleaseEverything()
{
    ReleaseAlarmSnapshot();
    ReleaseConnection();
    ReleaseDownloads();
    ReleaseTalk();
    for (int view = 0; view < m_viewCount; ++view) {
        IStopView(view);
        ISmartSnapStop(view);
    }
    ReleasePanel();
    ReleaseSidePanels();
    ReleaseDevices();
    ReleaseReadFiles();
    ReleaseSubChannels();
}

void CMainWindow::OnSize(int width, int height)
{
    // The child window follows even without a panel, so that one made later fills the control.
    ResizeAll(width, height);
    ResizeSidePanels(width, height);
}

void CMainWindow::ForwardMouseWheel(WPARAM wParam, LPARAM lParam)
{
    CKXPluginCore::PanelForwardMouseWheel(m_panel, CKXPluginCore::PanelGetZoomView(m_panel), WM_MOUSEWHEEL, wParam,
                                          lParam);
}

void CMainWindow::OnExchangeView(int first, int second)
{
    SwapViewUrls(first, second);
    SwapDownloads(first, second);
    KX_Log("view0 = %d, view1 = %d", first, second);
    m_events.Fire_IExchangeView(os::AnsiToWide(KX_Format("%d:%d", first, second)));
}

void CMainWindow::On3DInfo(WPARAM record, int direction)
{
    const auto report = TakeReport(record);
    if (!report)
        return;
    const std::string text = Format3DInfo(report->drawn, report->screen, direction);
    KX_LogText(text.c_str());
    m_events.Fire_I3DInfo(os::AnsiToWide(text));
}

void CMainWindow::DropPending3DInfo()
{
    MSG message{};
    while (PeekMessageW(&message, Window(), kMsg3DInfo, kMsg3DInfo, PM_REMOVE)) {
        // WM_QUIT passes every filter, and is the host's.
        if (message.message == WM_QUIT)
            return PostQuitMessage(int(message.wParam));
        TakeReport(message.wParam);
    }
}
