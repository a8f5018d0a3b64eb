/*
 * A plain native lock gains recursion and time limits here: m_owner names the holding thread,
 * m_depth counts its holds, and only the outermost lock and unlock reach the native calls.
 * WaitOnce gives up all holds for one bounded sleep and then takes them back.
 */
#include "os/Mutex.h"

#include "os/Native.h"

#include <utility>

namespace os {

// The owner is read without ordering: a thread only ever asks whether it is the owner itself.
constexpr auto kRelaxed = std::memory_order_relaxed;

void Mutex::lock()
{
    const ThreadId self = CurrentThreadId();
    if (m_owner.load(kRelaxed) != self) {
        LockNative();
        m_owner.store(self, kRelaxed);
    }
    ++m_depth;
}

bool Mutex::try_lock()
{
    const ThreadId self = CurrentThreadId();
    if (m_owner.load(kRelaxed) != self) {
        if (!TryLockNative())
            return false;
        m_owner.store(self, kRelaxed);
    }
    ++m_depth;
    return true;
}

void Mutex::unlock()
{
    if (--m_depth > 0)
        return;
    // Cleared while the native lock is still held; afterwards the next holder may already have
    // stored its own id.
    m_owner.store(kNoThread, kRelaxed);
    UnlockNative();
}

bool Mutex::LockFor(int milliseconds)
{
    if (milliseconds < 0) {
        lock();
        return true;
    }
    const uint64_t start = TickUs();
    while (!try_lock()) {
        if (NextSleepMs(start, milliseconds) == 0)
            return false;
        native::Sleep(1);
    }
    return true;
}

bool Condition::WaitOnce(Mutex& mutex, uint64_t startUs, int milliseconds)
{
    const int slice = milliseconds < 0 ? kInfinite : NextSleepMs(startUs, milliseconds);
    if (slice == 0)
        return false;
    // Other threads use m_depth during the wait, so this thread keeps its count locally: 3 holds
    // become 0, then 3 again.
    const int depth = std::exchange(mutex.m_depth, 0);
    mutex.m_owner.store(kNoThread, kRelaxed);
    WaitNative(mutex, slice);
    mutex.m_owner.store(CurrentThreadId(), kRelaxed);
    mutex.m_depth = depth;
    return true;
}

} // namespace os
