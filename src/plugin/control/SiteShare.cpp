#include "plugin/control/SiteShare.h"

#include "kxbase/KXMutex.h"
#include "kxbase/KXResult.h"
#include "plugin/control/PanelList.h"

#include <algorithm>
#include <map>
#include <optional>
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
    // Told whenever a claim below is given up.
    os::Condition released;
    std::map<PageSite, SiteShare> sites;
    // A claim for each action running on a side panel.
    std::multiset<const void*> panelsInUse;
    // The URLs whose talk a page is starting, rekeying or stopping, one page at a time.
    std::multiset<std::string> talksInUse;
};

Shares& AllShares()
{
    static Shares shares;
    return shares;
}

// A claim on a panel or a talk: taken under the lock of all shares, and given up, under it too, when this ends.
template <class Key>
class Claim {
public:
    Claim(std::multiset<Key>& claims, const Key& key) : m_claims(claims), m_claim(claims.insert(key)) {}
    ~Claim()
    {
        Shares& shares = AllShares();
        const CKXGuard guard(shares.lock);
        m_claims.erase(m_claim);
        shares.released.NotifyAll();
    }
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

private:
    std::multiset<Key>& m_claims;
    const typename std::multiset<Key>::iterator m_claim;
};

// Under the lock of all shares, which is given up while it waits.
template <class Key>
void WaitUntilUnclaimed(Shares& shares, const std::multiset<Key>& claims, const Key& key)
{
    shares.released.Wait(shares.lock, kInfinite, [&] { return !claims.contains(key); });
}

// Runs the body on the site's share, under the lock of all shares.
template <class Body>
auto WithShare(const PageSite& site, Body&& body)
{
    Shares& shares = AllShares();
    const CKXGuard guard(shares.lock);
    return body(shares.sites[site]);
}

template <class Panel>
void WithPanel(const PageSite& site, int index, PanelList<Panel> SiteShare::*list,
               const std::function<void(Panel&)>& action)
{
    Shares& shares = AllShares();
    std::optional<Claim<const void*>> claim;
    Panel* panel = nullptr;
    {
        const CKXGuard guard(shares.lock);
        panel = (shares.sites[site].*list).Get(index);
        if (!panel)
            return;
        claim.emplace(shares.panelsInUse, panel);
    }
    action(*panel);
}

template <class Panel>
void ForgetPanel(const Panel* panel, PanelList<Panel> SiteShare::*list)
{
    Shares& shares = AllShares();
    const CKXGuard guard(shares.lock);
    for (auto& [site, share] : shares.sites)
        (share.*list).Remove(panel);
    WaitUntilUnclaimed<const void*>(shares, shares.panelsInUse, panel);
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

void KXWithSmartSnapPanel(const PageSite& site, int index, const std::function<void(IMRVSmartSnapPanel&)>& action)
{
    WithPanel(site, index, &SiteShare::smartSnapPanels, action);
}

void KXWithFaceComparisonPanel(const PageSite& site, int index,
                               const std::function<void(IMRVFaceComparisionPanel&)>& action)
{
    WithPanel(site, index, &SiteShare::faceComparisonPanels, action);
}

void KXForgetSidePanel(const IMRVSmartSnapPanel* panel)
{
    ForgetPanel(panel, &SiteShare::smartSnapPanels);
}

void KXForgetSidePanel(const IMRVFaceComparisionPanel* panel)
{
    ForgetPanel(panel, &SiteShare::faceComparisonPanels);
}

int KXStartSiteTalk(const PageSite& site, const std::string& url, const std::function<int()>& start)
{
    Shares& shares = AllShares();
    std::optional<Claim<std::string>> claim;
    {
        const CKXGuard guard(shares.lock);
        WaitUntilUnclaimed(shares, shares.talksInUse, url);
        claim.emplace(shares.talksInUse, url);
    }
    const int started = start();
    if (started == kOk)
        WithShare(site, [&](SiteShare& share) { share.talks.insert(url); });
    return started;
}

bool KXWithSiteTalk(const PageSite& site, const std::string& url, const std::function<void()>& action)
{
    Shares& shares = AllShares();
    std::optional<Claim<std::string>> claim;
    {
        const CKXGuard guard(shares.lock);
        WaitUntilUnclaimed(shares, shares.talksInUse, url);
        if (!shares.sites[site].talks.contains(url))
            return false;
        claim.emplace(shares.talksInUse, url);
    }
    action();
    return true;
}

bool KXEndSiteTalk(const PageSite& site, const std::string& url, const std::function<void()>& stop)
{
    Shares& shares = AllShares();
    std::optional<Claim<std::string>> claim;
    {
        const CKXGuard guard(shares.lock);
        WaitUntilUnclaimed(shares, shares.talksInUse, url);
        if (shares.sites[site].talks.erase(url) == 0)
            return false;
        const bool held = std::any_of(shares.sites.begin(), shares.sites.end(),
                                      [&](const auto& each) { return each.second.talks.contains(url); });
        if (held)
            return true;
        claim.emplace(shares.talksInUse, url);
    }
    stop();
    return true;
}
