#pragma once

#include "plugin/control/ControlBase.h"

#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The panel: its layout, selection, colours and mouse behaviour, and the size of the control.
class PanelMethods : public virtual ControlBase {
public:
    STDMETHODIMP ISetSize(ULONG width, ULONG height) override;
    STDMETHODIMP ICreatePanel(LONG init, LONG count, VARIANT_BOOL live) override;
    STDMETHODIMP ISetSplitNum(LONG num) override;
    STDMETHODIMP IPageDown() override;
    STDMETHODIMP IPageUp() override;
    STDMETHODIMP ISetFullScreen(VARIANT_BOOL fullScreen) override;
    STDMETHODIMP IGetSelectView(LONG* view) override;
    STDMETHODIMP ISetSelectView(LONG view) override;
    STDMETHODIMP ISetZoomView(LONG view) override;
    STDMETHODIMP IGetZoomView(LONG* view) override;
    STDMETHODIMP IGetViewZoomState(LONG view, LONG* state) override;
    STDMETHODIMP IEnableZoom(LONG view, LONG enable) override;
    STDMETHODIMP IEnableDbclickFullscreen(LONG enable) override;
    STDMETHODIMP IEnableExchangeView(LONG enable) override;
    STDMETHODIMP IEnableSelectView(LONG view, LONG enable) override;
    STDMETHODIMP IEnableDrawRecordTime(LONG enable) override;
    STDMETHODIMP IRightClickStopAllView(LONG enable) override;
    STDMETHODIMP ISetColor(BSTR viewBkColor, BSTR viewBorderColor, BSTR selectedViewColor) override;
    STDMETHODIMP ISetDisplayScale(LONG view, LONG mode, float scale) override;
    STDMETHODIMP ISetCheckNetwork(LONG view, LONG timeout, LONG percent) override;
    STDMETHODIMP IShowVideolostLogo(LONG view, LONG show) override;
    STDMETHODIMP ISetVideolostLogo(BSTR url, BSTR customerID) override;
    STDMETHODIMP ISetIEScale(LONG scale) override;
    STDMETHODIMP IGetPluginWnd(LONG* window) override;

protected:
    // Gives the browser its zoom back and destroys the panel, when the window goes.
    void ReleasePanel();
    void OnRightClick();
    // Hands the logo that the worker stored to the views.
    void OnLogoFetched();

private:
    // What the logo's worker hands to the window's thread.
    struct LogoResult {
        std::mutex lock;
        std::optional<std::wstring> path;
        bool done = false;
    };

    // False when the start is refused for want of the user's input.
    bool SetPanelFullScreen(bool on);

    bool m_rightClickStopAll = false;
    // The browser's zoom before the first ISetIEScale.
    std::optional<int> m_savedZoom;
    // One logo is fetched at a time. The worker is told to stop, and waited for, as the control goes.
    std::shared_ptr<LogoResult> m_logo = std::make_shared<LogoResult>();
    std::jthread m_logoFetch;
};
