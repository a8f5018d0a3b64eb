/*
 * Creates and destroys the panel and carries the page's layout, selection, zoom, colour and logo
 * calls to it. ICreatePanel fills m_panel and the fields that describe it, which the live methods
 * read too. A change of split or page posts kMsgViewsChanged, so streams are switched after the
 * page's call. A logo that is not yet present is fetched by a worker thread, which posts
 * kMsgLogoFetched when it has a path, and ReleasePanel undoes the zoom and the panel at the end.
 */
#include "plugin/methods/PanelMethods.h"

#include "KXCore/player/PlayerState.h"
#include "KXPanel/win/MRVVideoPanel.h"
#include "kxbase/KXInterface.h"
#include "kxbase/KXLog.h"
#include "plugin/control/BrowserZoom.h"
#include "plugin/control/PanelCallback.h"
#include "plugin/control/PluginCore.h"
#include "plugin/storage/CustomerLogo.h"
#include "plugin/text/PageTexts.h"

namespace {

// Tells a view to show the logo that it has.
constexpr char kLoadedLogo[] = "logo.jpg";
constexpr int kNormalSpeed = 1;

} // namespace

STDMETHODIMP PanelMethods::ISetSize(ULONG width, ULONG height)
{
    // A window's sides travel as signed 16-bit numbers, and a larger window fails to be made.
    constexpr ULONG kLargest = 0x7FFF;
    // As the other methods refuse what they cannot do: a page's script goes on.
    if (width > kLargest || height > kLargest)
        return S_FALSE;
    // The limit was checked while the sides were unsigned, so 32767 passes, 32768 does not, and
    // neither cast can give a negative side.
    return Guard([&] { ResizeAll(int(width), int(height)); });
}

STDMETHODIMP PanelMethods::ICreatePanel(LONG split, LONG count, VARIANT_BOOL live)
{
    return Guard([&] {
        if (CKXPluginCore::PanelCreate(&m_panel, m_childWindow, count, split, live != 0) != kOk)
            return;
        // Written only once the panel exists, so a failed creation leaves the former values
        // standing.
        m_viewCount = count;
        m_live = live != 0;
        m_splitNum = split;
        m_zoomView = kNoZoomView;
        // The callback receives an untyped pointer and must cast it back to ControlBase. With a
        // virtual base, the address of this object and that of its ControlBase part can differ, so
        // the cast here matters.
        KXCore_PanelSetEventCallback(m_panel, &KXPanelEventCallback, static_cast<ControlBase*>(this));
    });
}

STDMETHODIMP PanelMethods::ISetSplitNum(LONG split)
{
    return Guard([&] {
        // Runs even when the split stays the same, so it also undoes an earlier IEnableSelectView
        // that switched selection off.
        KXCore_PanelEnableSelectView(m_panel, IMRVVideoPanel::kAllViews, true);
        if (split == m_splitNum)
            return;
        CKXPluginCore::PanelSetSplitNum(m_panel, split);
        m_splitNum = split;
        // Posted after m_splitNum is set, because the handler works out the visible views from it.
        Post(kMsgViewsChanged);
    });
}

STDMETHODIMP PanelMethods::IPageDown()
{
    return Guard([&] {
        CKXPluginCore::PanelPageDown(m_panel);
        Post(kMsgViewsChanged);
    });
}

STDMETHODIMP PanelMethods::IPageUp()
{
    return Guard([&] {
        CKXPluginCore::PanelPageUp(m_panel);
        Post(kMsgViewsChanged);
    });
}

STDMETHODIMP PanelMethods::ISetFullScreen(VARIANT_BOOL fullScreen)
{
    return Guard([&] { return SetPanelFullScreen(fullScreen != 0) ? S_OK : S_FALSE; });
}

bool PanelMethods::SetPanelFullScreen(bool on)
{
    if (Window())
        SetFocus(Window());
    // Only kWrongState counts as a refusal; with another error the page still gets S_OK.
    return CKXPluginCore::PanelSetFullScreen(m_panel, on) != kWrongState;
}

STDMETHODIMP PanelMethods::IGetSelectView(LONG* view)
{
    return Answer(view, [&] { return CKXPluginCore::PanelGetSelectView(m_panel); });
}

STDMETHODIMP PanelMethods::ISetSelectView(LONG view)
{
    return Guard([&] { CKXPluginCore::PanelSetSelectView(m_panel, view); });
}

STDMETHODIMP PanelMethods::ISetZoomView(LONG view)
{
    return Guard([&] { CKXPluginCore::PanelSetZoomView(m_panel, view); });
}

STDMETHODIMP PanelMethods::IGetZoomView(LONG* view)
{
    return Answer(view, [&] { return CKXPluginCore::PanelGetZoomView(m_panel); });
}

STDMETHODIMP PanelMethods::IGetViewZoomState(LONG view, LONG* state)
{
    // Without the first test, asking about kNoZoomView while nothing is enlarged would answer 1.
    return Answer(state, [&] { return view != kNoZoomView && view == m_zoomView; });
}

STDMETHODIMP PanelMethods::IEnableZoom(LONG view, LONG enable)
{
    // Only a positive number switches this on, so -1 means off; IEnableDbclickFullscreen takes
    // every number but 0 as on.
    return Guard([&] { CKXPluginCore::PanelEnableZoom(m_panel, view, enable > 0); });
}

STDMETHODIMP PanelMethods::IEnableDbclickFullscreen(LONG enable)
{
    return Guard([&] { KXCore_PanelEnableDbclickFullscreen(m_panel, false, enable != 0); });
}

STDMETHODIMP PanelMethods::IEnableExchangeView(LONG enable)
{
    return Guard([&] { KXCore_PanelEnableExchangeView(m_panel, enable > 0); });
}

STDMETHODIMP PanelMethods::IEnableSelectView(LONG view, LONG enable)
{
    return Guard([&] { KXCore_PanelEnableSelectView(m_panel, view, enable > 0); });
}

STDMETHODIMP PanelMethods::IEnableDrawRecordTime(LONG enable)
{
    m_drawRecordTime = enable != 0;
    return S_OK;
}

STDMETHODIMP PanelMethods::IRightClickStopAllView(LONG enable)
{
    // Once on it stays on: a later 0 changes nothing.
    m_rightClickStopAll |= enable > 0;
    return S_OK;
}

STDMETHODIMP PanelMethods::ISetColor(BSTR backgroundText, BSTR borderText, BSTR selectedText)
{
    return Guard([&] {
        ColourReader colours;
        // Separate statements fix the order in which the one reader sees the texts; as arguments
        // of a single call their order would be unspecified.
        const COLORREF background = colours.Read(Ansi(backgroundText).Text());
        const COLORREF border = colours.Read(Ansi(borderText).Text());
        const COLORREF selected = colours.Read(Ansi(selectedText).Text());
        KXCore_PanelSetColor(m_panel, background, border, selected);
    });
}

STDMETHODIMP PanelMethods::ISetDisplayScale(LONG view, LONG mode, float scale)
{
    return Guard([&] { KXCore_ViewSetDisplayScale(m_panel, view, mode, scale); });
}

STDMETHODIMP PanelMethods::ISetCheckNetwork(LONG view, LONG timeout, LONG percent)
{
    return Guard([&] { KXCore_ViewSetCheckNetwork(m_panel, view, timeout, percent); });
}

STDMETHODIMP PanelMethods::IShowVideolostLogo(LONG view, LONG show)
{
    return Guard([&] { KXCore_ViewSetVideolostLogo(m_panel, view, show > 0 ? kLoadedLogo : nullptr); });
}

// S_OK means that the logo is shown or that its fetch has begun. S_FALSE means that the request
// was not accepted or that another fetch is still running.
STDMETHODIMP PanelMethods::ISetVideolostLogo(BSTR url, BSTR customer)
{
    return Guard([&] {
        const std::wstring wideUrl = Wide(url);
        const std::wstring name = Wide(customer);
        if (!KXIsLogoRequest(wideUrl, name))
            return S_FALSE;
        if (const auto present = KXPresentCustomerLogo(m_siteFiles, wideUrl, name)) {
            KXCore_ViewSetVideolostLogo(m_panel, IMRVVideoPanel::kAllViews, os::WideToAnsi(*present).c_str());
            return S_OK;
        }
        // The page's thread never waits for the web.
        if (m_logoFetch.joinable()) {
            const std::lock_guard guard(m_logo->lock);
            if (!m_logo->done) {
                KX_Log("a logo is being fetched already\n");
                return S_FALSE;
            }
        }
        // Assigning an empty jthread joins the old worker. That wait is short, because done was
        // seen under the lock and only the worker's last steps remain.
        m_logoFetch = {};
        // A new result starts with done false, and the worker shares its ownership.
        m_logo = std::make_shared<LogoResult>();
        // The worker captures its own values, the result and the window handle, but not this
        // object, so it touches no member of the control.
        m_logoFetch =
            std::jthread([site = m_siteFiles, wideUrl, name, result = m_logo, window = Window()](std::stop_token stop) {
                // Fetched before the lock is taken; otherwise a second ISetVideolostLogo would
                // wait for the web at that lock.
                auto path = KXStoreCustomerLogo(site, wideUrl, name, stop);
                const std::lock_guard guard(result->lock);
                result->path = std::move(path);
                result->done = true;
                // A failed fetch posts nothing, but done is set, so the next call may try again.
                if (result->path)
                    PostMessageW(window, kMsgLogoFetched, 0, 0);
            });
        return S_OK;
    });
}

void PanelMethods::OnLogoFetched()
{
    std::optional<std::wstring> path;
    {
        const std::lock_guard guard(m_logo->lock);
        // Taking the path out makes a repeated message harmless. If a newer fetch has replaced
        // m_logo meanwhile, the path may still be empty and nothing is shown yet.
        path = std::exchange(m_logo->path, std::nullopt);
    }
    if (path)
        KXCore_ViewSetVideolostLogo(m_panel, IMRVVideoPanel::kAllViews, os::WideToAnsi(*path).c_str());
}

STDMETHODIMP PanelMethods::ISetIEScale(LONG percent)
{
    return Guard([&] {
        const auto before = SetBrowserZoom(ClientSite(), percent);
        // Only the first known zoom is kept: after calls with 150 and then 200, ReleasePanel still
        // restores the zoom from before 150.
        if (!m_savedZoom)
            m_savedZoom = before;
    });
}

STDMETHODIMP PanelMethods::IGetPluginWnd(LONG* window)
{
    // Window handles have 32 significant bits, so the LONG is enough in a 64-bit process too.
    return Answer(window, [&] { return HandleToLong(Window()); });
}

void PanelMethods::ReleasePanel()
{
    // Emptied while it is read, so a second release does not set the browser's zoom again.
    if (const auto zoom = std::exchange(m_savedZoom, std::nullopt))
        SetBrowserZoom(ClientSite(), *zoom);
    // m_panel is already null while the panel is being destroyed, so a call that comes in
    // meanwhile does not find the old pointer.
    CKXPluginCore::PanelDestroy(std::exchange(m_panel, nullptr));
    m_viewCount = 0;
}

void PanelMethods::OnRightClick()
{
    if (!m_rightClickStopAll)
        return;
    // The page hears of the click before the speeds are reset and the views stop.
    m_events.Fire_IRightClick();

    uint32_t groupFlags = 0;
    CKXPluginCore::PanelGetSyncState(m_panel, &groupFlags);
    const bool synchronised = groupFlags & KX_Bit(kPlayerSynchronised);
    // Synchronised players get one call for the whole group; otherwise the loop below resets each
    // view by itself.
    if (synchronised)
        CKXPluginCore::ViewPlaybackSpeed(m_panel, IMRVVideoPanel::kAllViews, kNormalSpeed);
    for (int view = 0; view < m_viewCount && !synchronised; ++view)
        CKXPluginCore::ViewPlaybackSpeed(m_panel, view, kNormalSpeed);
    IStopView(IMRVVideoPanel::kAllViews);
}
