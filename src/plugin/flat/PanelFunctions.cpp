#include "plugin/flat/PanelFunctions.h"

#include "plugin/flat/Addressing.h"

int KXCore_PanelCreate(IMRVVideoPanel** slot, HWND parent, int count, int split, bool live)
{
    if (!slot || count < 0 || count > IMRVVideoPanel::kMaxViews)
        return kBadArgument;
    KXCore_PanelDestroy(std::exchange(*slot, nullptr));

    const KXRect area = ClientRectOf(parent);
    auto panel = std::make_unique<IMRVVideoPanel>(count, live);
    if (!parent || !panel->Create(0, 0, area.Width(), area.Height(), parent))
        return kFailed;
    panel->SetSplitNum(split);
    *slot = panel.release();
    return kOk;
}

int KXCore_PanelDestroy(IMRVVideoPanel* panel)
{
    const std::unique_ptr<IMRVVideoPanel> owned(panel);
    return WithPanel(panel, [](auto& it) { it.Close(); });
}

int KXCore_PanelSetEventCallback(IMRVVideoPanel* panel, PanelCallback callback, void* user)
{
    return WithPanel<kWrongState>(panel, [=](auto& it) { it.SetEventCallback(callback, user); });
}

int KXCore_PanelSetSplitNum(IMRVVideoPanel* panel, int split)
{
    return WithPanel(panel, [=](auto& it) { it.SetSplitNum(split); });
}

int KXCore_PanelPageDown(IMRVVideoPanel* panel)
{
    return WithPanel(panel, [](auto& it) { it.PageDown(); });
}

int KXCore_PanelPageUp(IMRVVideoPanel* panel)
{
    return WithPanel(panel, [](auto& it) { it.PageUp(); });
}

int KXCore_PanelGetPageIndex(IMRVVideoPanel* panel)
{
    return WithPanel<kWrongState>(panel, [](auto& it) { return it.Layout().Page(); });
}

int KXCore_PanelSetFullScreen(IMRVVideoPanel* panel, bool on)
{
    return WithPanel(panel, [=](auto& it) { return it.RequestFullScreen(on) ? kOk : kWrongState; });
}

int KXCore_PanelResize(IMRVVideoPanel* panel, int width, int height)
{
    return WithPanel(panel, [=](auto& it) { it.SetSize(width, height); });
}

int KXCore_PanelSetColor(IMRVVideoPanel* panel, COLORREF background, COLORREF border, COLORREF selected)
{
    return WithPanel<kWrongState>(panel, [=](auto& it) { return it.SetColor(background, border, selected); });
}

int KXCore_PanelGetSelectView(IMRVVideoPanel* panel)
{
    return WithPanel(panel, [](auto& it) { return it.GetSelectedView(); });
}

int KXCore_PanelSetSelectView(IMRVVideoPanel* panel, int view)
{
    return WithPanel(panel, [=](auto& it) {
        it.SelectView(view);
        return 1;
    });
}

int KXCore_PanelEnableSelectView(IMRVVideoPanel* panel, int view, bool on)
{
    return WithPanel<kWrongState>(panel, [=](auto& it) { return it.EnableSelectView(view, on); });
}

int KXCore_PanelEnableExchangeView(IMRVVideoPanel* panel, bool on)
{
    return WithPanel<kWrongState>(panel, [=](auto& it) { it.EnableExchangeView(on); });
}

int KXCore_PanelEnableZoom(IMRVVideoPanel* panel, int view, bool on)
{
    return WithPanel<kWrongState>(panel, [=](auto& it) { return it.EnableZoom(view, on); });
}

int KXCore_PanelEnableDbclickFullscreen(IMRVVideoPanel* panel, bool onlyForOneView, bool on)
{
    if (!panel || (onlyForOneView && panel->GetViewCount() > 1))
        return kFailed;
    panel->EnableDoubleClickFullScreen(on);
    return kOk;
}

int KXCore_PanelGetZoomView(IMRVVideoPanel* panel)
{
    return WithPanel(panel, [](auto& it) { return it.GetZoomView(); });
}

int KXCore_PanelSetZoomView(IMRVVideoPanel* panel, int view)
{
    return WithPanel(panel, [=](auto& it) { it.SetZoomView(view); });
}

int KXCore_PanelForwardMouseWheel(IMRVVideoPanel* panel, int, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WithPanel<kWrongState>(panel, [=](auto& it) {
        if (message == WM_MOUSEWHEEL && it.GetMagnifier())
            ::PostMessageW(it.GetMagnifier()->Window(), message, wParam, lParam);
    });
}

int KXCore_PanelSetSmartSnapshotPath(IMRVVideoPanel* panel, const char* folder)
{
    return WithPanel(panel, [=](auto& it) { return it.SetSmartSnapshotPath(folder); });
}
