/*
 * Declares the live video part of the control, where page calls arrive as overrides and window
 * events through the protected handlers. Both lead to the same private helpers, which act on the
 * panel, while m_streams is told of starts, stops, switches and swaps so that it can choose URLs
 * later.
 */
#pragma once

#include "plugin/control/ControlBase.h"
#include "plugin/text/PreviewStreams.h"

// Live video, sound, and which of a camera's streams a view plays.
class LiveMethods : public virtual ControlBase {
public:
    STDMETHODIMP IStartView(BSTR url, LONG view) override;
    STDMETHODIMP IStopView(LONG view) override;
    STDMETHODIMP IStartListen(LONG view) override;
    STDMETHODIMP IStopListen(LONG view) override;
    STDMETHODIMP ISetAllUrl(LONG view, BSTR urls) override;
    STDMETHODIMP ISetPreviewMode(LONG mode) override;
    STDMETHODIMP ISetSplitStreamType(LONG split, LONG streamType) override;
    STDMETHODIMP ISetPreviewStrategy(LONG view, LONG type, LONG* result) override;
    STDMETHODIMP IGetPreviewStrategy(LONG view, LONG* result) override;
    STDMETHODIMP IGetBitrate(LONG view, LONG* bits) override;
    STDMETHODIMP IGetState(LONG view, LONG* state) override;
    STDMETHODIMP IViewSetKey(LONG view, BSTR encryptKey, BSTR decryptKey, BSTR mediaKey) override;
    STDMETHODIMP IRefreshView(LONG view) override;
    STDMETHODIMP ISetViewInfo(LONG view, BSTR channelName) override;

protected:
    // Does nothing unless kind is kViewMaximized or kViewRestored and the view is a table view.
    void OnViewDblClick(WPARAM kind, int view);
    void OnViewsChanged();
    // Must follow an exchange of two views, or later switches would pick the other view's URLs.
    void SwapViewUrls(int first, int second) { m_streams.Swap(first, second); }

private:
    // Leaves m_streams untouched, so each caller has to report the URL itself.
    void PlayUrl(int view, const char* url);
    void StopView(int view);
    void SwitchStream(int view, const std::string& url);

    PreviewStreams m_streams;
};
