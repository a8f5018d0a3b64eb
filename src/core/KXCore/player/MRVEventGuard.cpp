/*
 * Two thread-local pointers, to the player being guarded and to its outermost guard's list, let
 * nested guards of one player share that list.
 */
#include "KXCore/player/MRVEventGuard.h"

#include <utility>

namespace {

// The player whose outermost guard this thread is in, and what it keeps.
thread_local const void* t_guardedPlayer = nullptr;
thread_local CKXHeldEvents* t_guardedPlayerEvents = nullptr;

} // namespace

MRVEventGuard::MRVEventGuard(const void* player, CKXMutex& lock, IKXSignal& signal)
    : m_lock(lock), m_signal(signal), m_isOutermost(t_guardedPlayer != player)
{
    m_lock.lock();
    if (!m_isOutermost)
        return;
    m_outerPlayer = std::exchange(t_guardedPlayer, player);
    m_outerHeld = std::exchange(t_guardedPlayerEvents, &m_held);
}

MRVEventGuard::~MRVEventGuard()
{
    m_lock.unlock();
    if (!m_isOutermost)
        return;
    // Given back before the telling, so that HeldOf no longer hands out m_held while it is being
    // emptied.
    t_guardedPlayer = m_outerPlayer;
    t_guardedPlayerEvents = m_outerHeld;
    m_held.TellOn(m_signal);
}

CKXHeldEvents* MRVEventGuard::HeldOf(const void* player)
{
    return player && t_guardedPlayer == player ? t_guardedPlayerEvents : nullptr;
}
