/*
 * Spreads the video panel and its side panels over one monitor and undoes that again. The
 * constructor starts from the whole monitor and cuts a strip off it for each visible side panel,
 * so that the video panel gets what is left. The docked rectangles saved on the way are what
 * Release and the destructor give back.
 */
#include "KXPanel/win/FullScreen.h"

#include <algorithm>

namespace {

KXRect MonitorRectOf(HWND window)
{
    MONITORINFO monitor{.cbSize = sizeof(monitor)};
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return ToRect(monitor.rcMonitor);
}

// Shrinks the area and returns the part cut off: a horizontal panel of 200 on 1920 by 1080 leaves
// 0 to 880 and gets 880 to 1080.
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

FullScreen::FullScreen(CKXWindow& panel, std::initializer_list<std::shared_ptr<SideLink>> sidePanels)
    : m_panel(panel), m_dockedSize(panel.ClientRect().Size())
{
    KXRect area = MonitorRectOf(panel.Window());
    for (const std::shared_ptr<SideLink>& link : sidePanels) {
        if (!link)
            continue;
        link->Use([&](SidePanel& side) {
            if (!side.IsVisible() || side.ClientRect().IsEmpty())
                return;
            // Saved before the request to float, which changes the rectangle.
            m_sidePanels.push_back({link, WindowRectOf(side.Window(), side.Parent())});
            const KXRect strip = CutStrip(area, side);
            side.Ask([strip](SidePanel& floating) {
                floating.Float(strip);
                floating.Place(strip);
            });
        });
    }
    panel.Float(area);
}

FullScreen::~FullScreen()
{
    while (!m_sidePanels.empty())
        Release(*m_sidePanels.back().link);
    m_panel.Dock(KXRect::FromSize(m_dockedSize));
}

void FullScreen::Release(SideLink& link)
{
    const auto found = std::find_if(m_sidePanels.begin(), m_sidePanels.end(),
                                    [&](const Floating& each) { return each.link.get() == &link; });
    if (found == m_sidePanels.end())
        return;
    link.Ask([docked = found->dockedRect](SidePanel& side) {
        side.Dock(docked);
        side.Place(docked);
    });
    m_sidePanels.erase(found);
}
