#include "KXPanel/win/FullScreen.h"

#include <algorithm>

namespace {

KXRect MonitorRectOf(HWND window)
{
    MONITORINFO monitor{.cbSize = sizeof(monitor)};
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return ToRect(monitor.rcMonitor);
}

KXRect CutStrip(KXRect& area, const SidePanel& panel)
{
    KXRect strip = area;
    if (panel.IsHorizontal())
        strip.top = area.bottom -= panel.Thickness();
    else
        strip.left = area.right -= panel.Thickness();
    return strip;
}

} // namespace

FullScreen::FullScreen(CKXWindow& panel, std::initializer_list<SidePanel*> sidePanels)
    : m_panel(panel), m_dockedSize(panel.ClientRect().Size())
{
    KXRect area = MonitorRectOf(panel.Window());
    for (SidePanel* side : sidePanels) {
        if (!side || !side->IsVisible() || side->ClientRect().IsEmpty())
            continue;
        m_sidePanels.push_back({side, WindowRectOf(side->Window(), side->Parent())});
        const KXRect strip = CutStrip(area, *side);
        side->Float(strip);
        side->Place(strip);
    }
    panel.Float(area);
}

FullScreen::~FullScreen()
{
    while (!m_sidePanels.empty())
        Release(*m_sidePanels.back().panel);
    m_panel.Dock(KXRect::FromSize(m_dockedSize));
}

void FullScreen::Release(SidePanel& sidePanel)
{
    const auto found = std::find_if(m_sidePanels.begin(), m_sidePanels.end(),
                                    [&](const Floating& each) { return each.panel == &sidePanel; });
    if (found == m_sidePanels.end())
        return;
    sidePanel.Dock(found->dockedRect);
    sidePanel.Place(found->dockedRect);
    m_sidePanels.erase(found);
}
