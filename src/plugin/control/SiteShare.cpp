#include "plugin/control/SiteShare.h"

#include "kxbase/KXMutex.h"
#include "plugin/control/PanelList.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

struct SiteShare {
    const std::shared_ptr<CaptureLabels> labels = std::make_shared<CaptureLabels>();
    PanelList<IMRVSmartSnapPanel> smartSnapPanels;
    PanelList<IMRVFaceComparisionPanel> faceComparisonPanels;
    std::set<std::string> talks;
};

struct Shares {
    CKXMutex lock;
    std::map<PageSite, SiteShare> sites;
};

Shares& AllShares()
{
    static Shares shares;
    return shares;
}

// Runs the body on the site's share, under the lock of all shares.
template <class Body>
auto WithShare(const PageSite& site, Body&& body)
{
    Shares& shares = AllShares();
    const CKXGuard guard(shares.lock);
    return body(shares.sites[site]);
}

template <class Body>
void ForEachShare(Body&& body)
{
    Shares& shares = AllShares();
    const CKXGuard guard(shares.lock);
    for (auto& [site, share] : shares.sites)
        body(share);
}

} // namespace

std::shared_ptr<CaptureLabels> KXSiteLabels(const PageSite& site)
{
    return WithShare(site, [](SiteShare& share) { return share.labels; });
}

int KXAddSidePanel(const PageSite& site, IMRVSmartSnapPanel* panel)
{
    return WithShare(site, [&](SiteShare& share) { return share.smartSnapPanels.Add(panel); });
}

int KXAddSidePanel(const PageSite& site, IMRVFaceComparisionPanel* panel)
{
    return WithShare(site, [&](SiteShare& share) { return share.faceComparisonPanels.Add(panel); });
}

IMRVSmartSnapPanel* KXSmartSnapPanelOf(const PageSite& site, int index)
{
    return WithShare(site, [&](SiteShare& share) { return share.smartSnapPanels.Get(index); });
}

IMRVFaceComparisionPanel* KXFaceComparisonPanelOf(const PageSite& site, int index)
{
    return WithShare(site, [&](SiteShare& share) { return share.faceComparisonPanels.Get(index); });
}

void KXForgetSidePanel(const IMRVSmartSnapPanel* panel)
{
    ForEachShare([&](SiteShare& share) { share.smartSnapPanels.Remove(panel); });
}

void KXForgetSidePanel(const IMRVFaceComparisionPanel* panel)
{
    ForEachShare([&](SiteShare& share) { share.faceComparisonPanels.Remove(panel); });
}

void KXAddSiteTalk(const PageSite& site, const std::string& url)
{
    WithShare(site, [&](SiteShare& share) { share.talks.insert(url); });
}

bool KXIsSiteTalk(const PageSite& site, const std::string& url)
{
    return WithShare(site, [&](SiteShare& share) { return share.talks.contains(url); });
}

bool KXEndSiteTalk(const PageSite& site, const std::string& url)
{
    Shares& shares = AllShares();
    const CKXGuard guard(shares.lock);
    if (shares.sites[site].talks.erase(url) == 0)
        return false;
    return std::none_of(shares.sites.begin(), shares.sites.end(),
                        [&](const auto& each) { return each.second.talks.contains(url); });
}
