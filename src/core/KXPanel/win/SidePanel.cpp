/*
 * Requests from other threads queue up under the lock and one posted message has the window's
 * thread run them. The same lock guards the list of links, which closing empties for good.
 */
#include "KXPanel/win/SidePanel.h"

#include "KXPanel/win/SideLink.h"

#include <algorithm>

SidePanel::~SidePanel()
{
    CutLinks();
}

void SidePanel::Ask(std::function<void(SidePanel&)> request, Request kind)
{
    const HWND window = Window();
    if (!window || GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
        request(*this);
        return;
    }
    const CKXGuard guard(m_lock);
    const auto waiting = std::find_if(m_asked.begin(), m_asked.end(),
                                      [&](const Asked& each) { return kind != Request::Each && each.kind == kind; });
    if (waiting != m_asked.end()) {
        // The new request takes the old one's place in the queue: after A, red, B, asking for blue
        // leaves A, blue, B.
        waiting->request = std::move(request);
        return;
    }
    m_asked.push_back({kind, std::move(request)});
    // One message takes all that has been asked.
    if (m_asked.size() == 1)
        PostMessageW(window, kMsgAsked, 0, 0);
}

bool SidePanel::IsLinked() const
{
    const CKXGuard guard(m_lock);
    return std::any_of(m_links.begin(), m_links.end(), [](const auto& link) { return !link->IsCut(); });
}

void SidePanel::CutLinks()
{
    std::vector<std::shared_ptr<SideLink>> links;
    {
        const CKXGuard guard(m_lock);
        m_closed = true;
        links = std::exchange(m_links, {});
    }
    // Cut outside the lock: Cut waits for running uses, and a use on another thread may itself
    // need this lock in Ask, so holding it here would deadlock.
    for (const std::shared_ptr<SideLink>& link : links)
        link->Cut();
}

bool SidePanel::AddLink(const std::shared_ptr<SideLink>& link)
{
    const CKXGuard guard(m_lock);
    if (m_closed)
        return false;
    // Links cut from the video panel's end stay listed until the next one is added.
    std::erase_if(m_links, [](const auto& each) { return each->IsCut(); });
    m_links.push_back(link);
    return true;
}

void SidePanel::DoAsked()
{
    for (const Asked& asked : KX_TakeGuarded(m_lock, m_asked))
        asked.request(*this);
}

LRESULT SidePanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kMsgAsked)
        return CKXWindow::WindowProc(message, wParam, lParam);
    DoAsked();
    return 0;
}
