#pragma once

#include "KXCore/HeldEvents.h"
#include "kxbase/KXMutex.h"

// Takes a player's lock for its scope. What the player tells on this thread meanwhile, of itself or of its recorder, is
// kept and told on its signal once the outermost guard of that player on this thread has released the lock, in the
// order it came: a subscriber on another thread may call the player while this thread is in its emission.
class MRVEventGuard {
public:
    [[nodiscard]] MRVEventGuard(const void* player, CKXMutex& lock, IKXSignal& signal);
    ~MRVEventGuard();
    MRVEventGuard(const MRVEventGuard&) = delete;
    MRVEventGuard& operator=(const MRVEventGuard&) = delete;

    // Where this thread keeps what the player tells, while it is inside a guard of the player; else null.
    static CKXHeldEvents* HeldOf(const void* player);

private:
    CKXMutex& m_lock;
    IKXSignal& m_signal;
    const bool m_isOutermost;
    CKXHeldEvents m_held;
    // The guard of another player that this thread was in, given back on leaving.
    const void* m_outerPlayer = nullptr;
    CKXHeldEvents* m_outerHeld = nullptr;
};
