// What the pages of one site share in a process, and no page of another site sees: the labels of their captures,
// the side panels that they name by position, so that one page may show the captures of another's video panel, and
// the talks that they have started.
// A share lasts as long as the process, as going from page to page keeps what the site set.
#pragma once

#include "KXPanel/Labels.h"
#include "plugin/control/PanelList.h"
#include "plugin/storage/PageSite.h"

#include <memory>
#include <set>
#include <string>

class IMRVFaceComparisionPanel;
class IMRVSmartSnapPanel;

struct SiteShare {
    std::shared_ptr<CaptureLabels> labels = std::make_shared<CaptureLabels>();
    PanelList<IMRVSmartSnapPanel> smartSnapPanels;
    PanelList<IMRVFaceComparisionPanel> faceComparisonPanels;
    // By their URLs, as the engine knows them.
    std::set<std::string> talks;
};

// Made with the site's first use. The host's thread only.
SiteShare& KXSiteShare(const PageSite& site);
// Takes the panel out of the list of every site, whichever site its control had when it was added.
void KXForgetSidePanel(const IMRVSmartSnapPanel* panel);
void KXForgetSidePanel(const IMRVFaceComparisionPanel* panel);
// Whether a page of any site has started the talk and not stopped it.
bool KXIsTalkOfAnySite(const std::string& url);
