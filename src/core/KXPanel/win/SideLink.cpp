/*
 * A tie goes from Tied through Cutting to Cut and never back. Use counts itself in under the lock
 * but runs its action outside it, and Cut first bars new uses, then waits for the count to reach
 * zero.
 */
#include "KXPanel/win/SideLink.h"

std::shared_ptr<SideLink> SideLink::Tie(SidePanel& panel, CutAction onCut)
{
    auto link = std::make_shared<SideLink>(panel, std::move(onCut));
    // When the panel refuses the link, it is dropped here and its cut action never runs.
    return panel.AddLink(link) ? link : nullptr;
}

bool SideLink::Use(const std::function<void(SidePanel&)>& action)
{
    {
        const CKXGuard guard(m_lock);
        if (m_state != State::Tied)
            return false;
        ++m_uses;
    }
    action(*m_panel);
    const CKXGuard guard(m_lock);
    --m_uses;
    m_changed.NotifyAll();
    return true;
}

bool SideLink::Ask(std::function<void(SidePanel&)> request, SidePanel::Request kind)
{
    return Use([&](SidePanel& panel) { panel.Ask(std::move(request), kind); });
}

bool SideLink::Ties(const SidePanel* panel) const
{
    const CKXGuard guard(m_lock);
    return m_state == State::Tied && m_panel == panel;
}

bool SideLink::IsCut() const
{
    const CKXGuard guard(m_lock);
    return m_state != State::Tied;
}

void SideLink::Cut()
{
    CutAction onCut;
    {
        const CKXGuard guard(m_lock);
        if (m_state != State::Tied) {
            // The other end is cutting it: it may be about to go.
            m_changed.Wait(m_lock, kInfinite, [&] { return m_state == State::Cut; });
            return;
        }
        m_state = State::Cutting;
        m_changed.Wait(m_lock, kInfinite, [&] { return m_uses == 0; });
        onCut = std::exchange(m_onCut, nullptr);
    }
    // Run without the lock, so the action may ask this link for its state. The state is still
    // Cutting, which keeps a second caller of Cut waiting until the action has returned.
    if (onCut)
        onCut();
    const CKXGuard guard(m_lock);
    m_state = State::Cut;
    m_changed.NotifyAll();
}
