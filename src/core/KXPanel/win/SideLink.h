// The tie between a video panel and a side panel that shows its captures.
// The pages of a site may link one control's video panel to another control's side panel, and a host may run those
// controls on two threads. Either end may cut the tie: the side panel as it closes, the video panel as it closes or
// takes another side panel. So the video panel reaches the side panel only through a use of the tie, and a cut waits
// until no use runs. A use never waits for the side panel's thread: it asks for what changes the side panel's windows
// (SidePanel::Ask), so that a cut on that thread is never kept waiting by a use that waits for it in turn.
#pragma once

#include "KXPanel/win/SidePanel.h"
#include "kxbase/KXMutex.h"

#include <functional>
#include <memory>

class SideLink {
public:
    // Called once, on the thread that cuts the tie, when no use runs any more and before the side panel may go. It
    // takes the side panel from whatever else of the video panel's reaches it, such as the threads that fill it.
    using CutAction = std::function<void()>;

    // Null, with nothing tied, when the side panel has closed. The caller keeps the side panel alive for the call.
    static std::shared_ptr<SideLink> Tie(SidePanel& panel, CutAction onCut);

    SideLink(SidePanel& panel, CutAction onCut) : m_panel(&panel), m_onCut(std::move(onCut)) {}
    ~SideLink() = default;
    SideLink(const SideLink&) = delete;
    SideLink& operator=(const SideLink&) = delete;

    // Runs the action on the side panel while the tie holds; false, with nothing run, once it is cut or being cut.
    // The action must not wait for another thread, nor cut a tie.
    bool Use(const std::function<void(SidePanel&)>& action);
    // A use that has the side panel do the request on its own thread (SidePanel::Ask).
    bool Ask(std::function<void(SidePanel&)> request, SidePanel::Request kind = SidePanel::Request::Each);
    bool Ties(const SidePanel* panel) const;
    bool IsCut() const;
    // From either end. When it returns, no use runs, and the cut's action has returned, whichever thread ran it.
    void Cut();

private:
    enum class State { Tied, Cutting, Cut };

    mutable CKXMutex m_lock;
    os::Condition m_changed;
    SidePanel* const m_panel;
    CutAction m_onCut;
    State m_state = State::Tied;
    int m_uses = 0;
};
