// What the pages of one site share in a process, and no page of another site sees: the labels of their captures,
// the side panels that they name by position, so that one page may show the captures of another's video panel, and
// the talks that they have started.
// A share lasts as long as the process, as going from page to page keeps what the site set. A host may run its
// controls on several threads, so every function here may be called from any thread: one lock guards the shares of
// all sites, and none is held while the engine is called.
#pragma once

#include "KXPanel/Labels.h"
#include "plugin/storage/PageSite.h"

#include <memory>
#include <string>

class IMRVFaceComparisionPanel;
class IMRVSmartSnapPanel;

// Made with the site's first use, as are the shares below.
std::shared_ptr<CaptureLabels> KXSiteLabels(const PageSite& site);

// The side panel's number among those of the site.
int KXAddSidePanel(const PageSite& site, IMRVSmartSnapPanel* panel);
int KXAddSidePanel(const PageSite& site, IMRVFaceComparisionPanel* panel);
// Null for a number that the site has not given out.
IMRVSmartSnapPanel* KXSmartSnapPanelOf(const PageSite& site, int index);
IMRVFaceComparisionPanel* KXFaceComparisonPanelOf(const PageSite& site, int index);
// Takes the panel out of the list of every site, whichever site its control had when it was added.
void KXForgetSidePanel(const IMRVSmartSnapPanel* panel);
void KXForgetSidePanel(const IMRVFaceComparisionPanel* panel);

// Talks by their URLs, as the engine knows them.
void KXAddSiteTalk(const PageSite& site, const std::string& url);
bool KXIsSiteTalk(const PageSite& site, const std::string& url);
// Takes the talk out of the site's list. True when the site had it and, from then on, no site has it, so that the
// engine's talk is to stop; told at once, so that no other site's talk is stopped in between.
bool KXEndSiteTalk(const PageSite& site, const std::string& url);
