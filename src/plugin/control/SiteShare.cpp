#include "plugin/control/SiteShare.h"

#include <algorithm>
#include <map>

namespace {

std::map<PageSite, SiteShare>& Shares()
{
    static std::map<PageSite, SiteShare> shares;
    return shares;
}

} // namespace

SiteShare& KXSiteShare(const PageSite& site)
{
    return Shares()[site];
}

void KXForgetSidePanel(const IMRVSmartSnapPanel* panel)
{
    for (auto& [site, share] : Shares())
        share.smartSnapPanels.Remove(panel);
}

void KXForgetSidePanel(const IMRVFaceComparisionPanel* panel)
{
    for (auto& [site, share] : Shares())
        share.faceComparisonPanels.Remove(panel);
}

bool KXIsTalkOfAnySite(const std::string& url)
{
    const auto& shares = Shares();
    return std::any_of(shares.begin(), shares.end(), [&](const auto& each) { return each.second.talks.contains(url); });
}
