#pragma once

#include "KXPanel/win/KXWindow.h"
#include "kxbase/KXMutex.h"

#include <functional>
#include <memory>
#include <vector>

class SideLink;

// What the video panel needs of a window that shares the control's area with it. The side panel belongs to its
// window's thread; the video panel that it is linked to may be another control's, on another thread, and reaches it
// through a SideLink.
class SidePanel : public CKXWindow {
public:
    // As a last resort: what a link reaches of a derived class is gone by now (see CutLinks).
    ~SidePanel() override;

    // The height of a horizontal strip, or the width of a vertical one.
    virtual int Thickness() const = 0;
    virtual bool IsHorizontal() const = 0;
    // Moves the window and arranges its contents; an all-zero rectangle takes it out of sight.
    virtual void Place(const KXRect& rect) = 0;
    virtual void SetColor(COLORREF border, COLORREF background) = 0;

    // Of a request that may wait: only the last asked of the colours counts, so it takes the place of one that waits.
    enum class Request { Each, Colours };

    // Does the request on the window's thread: at once when called there, or without a window; from another thread
    // it is posted to the window, as that thread may be waiting for the caller. Dropped when the window goes first.
    void Ask(std::function<void(SidePanel&)> request, Request kind = Request::Each);
    // Safe on any thread.
    bool IsLinked() const;

protected:
    // Cuts every link and waits until no video panel uses the side panel; no link is made afterwards. A derived class
    // calls it before it takes apart what a linked video panel reaches: its windows and the places of its records.
    void CutLinks();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class SideLink;

    // False once the links were cut.
    bool AddLink(const std::shared_ptr<SideLink>& link);
    void DoAsked();

    struct Asked {
        Request kind;
        std::function<void(SidePanel&)> request;
    };

    static constexpr UINT kMsgAsked = WM_APP + 1;

    // Comes before the lock of each link.
    mutable CKXMutex m_lock;
    std::vector<std::shared_ptr<SideLink>> m_links;
    bool m_closed = false;
    std::vector<Asked> m_asked;
};
