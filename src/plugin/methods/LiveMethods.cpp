/*
 * Plays live streams in the panel's views and moves a view from one of its streams to another.
 * IStartView passes a URL to PlayUrl and then tells m_streams about it. A later double click or
 * change of layout asks m_streams which URL fits, and SwitchStream plays that one and fires an
 * event to the page. Sound, bitrate, state and keys go straight to the core with m_panel.
 */
#include "plugin/methods/LiveMethods.h"

#include "KXMedia/KXViewInfo.h"
#include "KXPanel/win/MRVVideoPanel.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXUrl.h"
#include "plugin/control/PluginCore.h"

STDMETHODIMP LiveMethods::IStartView(BSTR url, LONG view)
{
    return Guard([&] {
        const Ansi text(url);
        PlayUrl(view, text);
        // PlayUrl reports no result, so m_streams hears of the URL even when MayOpenStream refused
        // it.
        m_streams.OnStarted(view, text.Text());
    });
}

void LiveMethods::PlayUrl(int view, const char* url)
{
    // The old stream is closed before the new URL is judged, so a refused URL leaves the view
    // without a stream and not with the previous one.
    CKXPluginCore::ViewStop(m_panel, view);
    CKXPluginCore::ViewClose(m_panel, view);
    if (url && !m_siteFiles.MayOpenStream(url))
        return;
    CKXPluginCore::ViewOpenUrl(m_panel, view, url);
    CKXPluginCore::ViewPlay(m_panel, view);
}

STDMETHODIMP LiveMethods::IStopView(LONG view)
{
    return Guard([&] {
        // Before ICreatePanel and after ReleasePanel m_viewCount is 0, and kTableViews then sets
        // the range. The larger of the two also lets m_streams hear of views that the panel does
        // not have. A number outside the range stops every view in it.
        const int known = std::max(m_viewCount, kTableViews);
        if (view >= 0 && view < known)
            return StopView(view);
        for (int each = 0; each < known; ++each)
            StopView(each);
    });
}

void LiveMethods::StopView(int view)
{
    CKXPluginCore::ViewStop(m_panel, view);
    CKXPluginCore::ViewClearZoom(m_panel, view);
    CKXPluginCore::ViewClose(m_panel, view);
    CKXPluginCore::ViewInvalidate(m_panel, view);
    m_streams.OnStopped(view);
}

STDMETHODIMP LiveMethods::IStartListen(LONG view)
{
    return Guard([&] {
        if (view == IMRVVideoPanel::kAllViews) {
            for (int each = 0; each < kTableViews; ++each)
                CKXPluginCore::ViewSetAudio(m_panel, each, true);
        } else {
            CKXPluginCore::ViewSetAudio(m_panel, view, true);
        }
        // On a panel that was not made for live video, the selected view gets its sound too,
        // whichever view was asked for.
        if (!m_live)
            CKXPluginCore::ViewSetAudio(m_panel, CKXPluginCore::PanelGetSelectView(m_panel), true);
    });
}

STDMETHODIMP LiveMethods::IStopListen(LONG view)
{
    return Guard([&] { CKXPluginCore::ViewSetAudio(m_panel, view, false); });
}

STDMETHODIMP LiveMethods::ISetAllUrl(LONG view, BSTR urls)
{
    return Guard([&] { m_streams.SetAllUrls(view, Ansi(urls).Text()); });
}

STDMETHODIMP LiveMethods::ISetPreviewMode(LONG mode)
{
    // Other modes are ignored and still answered with S_OK.
    if (mode == 0 || mode == 1)
        m_streams.SetPreviewMode(mode == 1);
    return S_OK;
}

STDMETHODIMP LiveMethods::ISetSplitStreamType(LONG split, LONG streamType)
{
    m_streams.AddSplitStreamType(split, streamType);
    return S_OK;
}

STDMETHODIMP LiveMethods::ISetPreviewStrategy(LONG view, LONG strategy, LONG* changed)
{
    return Answer(changed, [&] { return KXCore_ViewSetPreviewStrategy(m_panel, view, strategy) == kOk; });
}

STDMETHODIMP LiveMethods::IGetPreviewStrategy(LONG view, LONG* strategy)
{
    return Answer(strategy, [&] { return KXCore_ViewGetPreviewStrategy(m_panel, view); });
}

STDMETHODIMP LiveMethods::IGetBitrate(LONG view, LONG* bits)
{
    return Answer(bits, [&] {
        // Starts at 0, so a call that writes nothing reports no bitrate.
        uint64_t bitRate = 0;
        CKXPluginCore::ViewGetBitrate(m_panel, view, &bitRate);
        return bitRate;
    });
}

STDMETHODIMP LiveMethods::IGetState(LONG view, LONG* state)
{
    return Answer(state, [&] {
        // The caller's value is the starting point, so it comes back unchanged if the core writes
        // nothing.
        auto flags = uint32_t(*state);
        CKXPluginCore::ViewGetState(m_panel, view, &flags);
        return flags;
    });
}

STDMETHODIMP LiveMethods::IViewSetKey(LONG view, BSTR encryptKey, BSTR decryptKey, BSTR mediaKey)
{
    return Guard([&] { KXCore_ViewSetKey(m_panel, view, Ansi(encryptKey), Ansi(decryptKey), Ansi(mediaKey)); });
}

STDMETHODIMP LiveMethods::IRefreshView(LONG view)
{
    return Guard([&] { CKXPluginCore::ViewRefresh(m_panel, view, 0); });
}

STDMETHODIMP LiveMethods::ISetViewInfo(LONG view, BSTR channelName)
{
    return Guard([&] {
        KXViewInfo info;
        // The copy takes at most size - 1 characters and adds no closing zero; a longer name is
        // cut and the last element stays free for the zero.
        Ansi(channelName).Text().copy(info.deviceInfo.data(), info.deviceInfo.size() - 1);
        KXCore_ViewSetInfo(m_panel, view, &info);
    });
}

void LiveMethods::OnViewDblClick(WPARAM kind, int view)
{
    if (!IsTableView(view) || (kind != kViewMaximized && kind != kViewRestored))
        return;
    const bool enlarged = kind == kViewMaximized;
    // Set before the URL is looked up, since IGetViewZoomState must report the enlarged view even
    // when its stream stays the same.
    m_zoomView = enlarged ? view : kNoZoomView;
    // No URL means that the view keeps its present stream.
    if (const auto url = m_streams.UrlForDoubleClick(view, m_splitNum, enlarged)) {
        KX_Log("dbclick url = %s", KX_MaskUrl(*url).c_str());
        SwitchStream(view, *url);
    }
}

void LiveMethods::OnViewsChanged()
{
    m_zoomView = kNoZoomView;
    const int page = KXCore_PanelGetPageIndex(m_panel);
    if (page < 0)
        return;
    // The page may change the split again while it hears of a switch; that posts another message.
    const int split = m_splitNum;
    // Multiplied in 64 bits so that a large page or split cannot overflow. Page 2 with a split of
    // 9 covers views 18 to 26, cut off at kTableViews.
    const int64_t first = int64_t(page) * split;
    for (int64_t view = first; view < std::min<int64_t>(first + split, kTableViews); ++view) {
        if (const auto url = m_streams.UrlForLayout(int(view), split)) {
            KX_Log("win changed url = %s", KX_MaskUrl(*url).c_str());
            SwitchStream(int(view), *url);
        }
    }
}

// Playing also puts the picture back into the magnifier.
void LiveMethods::SwitchStream(int view, const std::string& url)
{
    PlayUrl(view, url.c_str());
    // OnSwitched is told after the play calls, and the text that it returns is what the page's
    // event carries.
    m_events.Fire_IViewStreamType(os::AnsiToWide(m_streams.OnSwitched(view, url)));
}
