// What the pages of one site share in a process, and no page of another site sees: the labels of their captures,
// the side panels that they name by position, so that one page may show the captures of another's video panel, and
// the talks that they have started.
// A share lasts as long as the process, as going from page to page keeps what the site set. A host may run its
// controls on several threads, so every function here may be called from any thread: one lock guards the shares of
// all sites, and none is held while the engine or a panel is called. A page's use of a side panel or of the engine's
// talk is claimed under the lock instead, and whatever would end that panel or talk waits until the claim is given up.
#pragma once

#include "KXPanel/Labels.h"
#include "plugin/storage/PageSite.h"

#include <functional>
#include <memory>
#include <string>

class IMRVFaceComparisionPanel;
class IMRVSmartSnapPanel;

// Made with the site's first use, as are the shares below.
std::shared_ptr<CaptureLabels> KXSiteLabels(const PageSite& site);

// The side panel's number among those of the site.
int KXAddSidePanel(const PageSite& site, IMRVSmartSnapPanel* panel);
int KXAddSidePanel(const PageSite& site, IMRVFaceComparisionPanel* panel);
// Runs the action on the side panel of that number among the site's, and nothing for a number that the site has not
// given out. The panel stays alive until the action returns, even if its own control forgets it meanwhile.
void KXWithSmartSnapPanel(const PageSite& site, int index, const std::function<void(IMRVSmartSnapPanel&)>& action);
void KXWithFaceComparisonPanel(const PageSite& site, int index,
                               const std::function<void(IMRVFaceComparisionPanel&)>& action);
// Takes the panel out of the list of every site, whichever site its control had when it was added, and waits for the
// actions that other threads run on it to return, so that it may be destroyed as soon as this returns.
void KXForgetSidePanel(const IMRVSmartSnapPanel* panel);
void KXForgetSidePanel(const IMRVFaceComparisionPanel* panel);

// Talks by their URLs, as the engine knows them. The engine has one talk for a URL, which pages of several sites may
// have started. Pages start, rekey and stop it one at a time, and only through these, so that no page reaches a talk
// that another site holds, nor stops it.
// Runs `start`, which gives kOk or an error; with kOk the site holds the talk.
int KXStartSiteTalk(const PageSite& site, const std::string& url, const std::function<int()>& start);
// Runs the action on a talk that the site holds. False, with nothing run, for one that it does not.
bool KXWithSiteTalk(const PageSite& site, const std::string& url, const std::function<void()>& action);
// Takes the talk out of the site's list and, when no other site holds it, runs `stop` before any page may start the
// talk again. False, with nothing run, when the site did not hold it.
bool KXEndSiteTalk(const PageSite& site, const std::string& url, const std::function<void()>& stop);
