#include "plugin/control/ControlBase.h"

#include "plugin/control/PluginCore.h"

ControlBase::ControlBase()
{
    m_events.SetGate([this] { return KXIsSiteAllowed(Site()); });
}

bool ControlBase::Post(ControlMessage message, WPARAM wParam, LPARAM lParam) const
{
    // With a null window the message would go to the thread.
    return Window() && ::PostMessageW(Window(), message, wParam, lParam);
}

bool ControlBase::ResizeWindows(int width, int height)
{
    if (!ResizeControl(width, height))
        return false;
    ::MoveWindow(m_childWindow, 0, 0, width, height, TRUE);
    return true;
}

void ControlBase::ResizeAll(int width, int height)
{
    if (ResizeWindows(width, height))
        CKXPluginCore::PanelResize(m_panel, width, height);
}

HRESULT ControlBase::MayCall()
{
    return KXIsSiteAllowed(Site()) ? S_OK : E_ACCESSDENIED;
}

const PageSite& ControlBase::Site()
{
    if (!m_siteKnown) {
        // A container that is there and names no page is a local program, and stays one.
        const std::optional<std::wstring> url = PageUrl();
        m_siteFiles.SetSite(url ? PageSite::OfUrl(*url) : PageSite::LocalProgram());
        m_siteKnown = url.has_value() || HasContainer();
        KXAddProcessSite(m_siteFiles.Site());
    }
    return m_siteFiles.Site();
}
