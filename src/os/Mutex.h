#pragma once

#include "os/Clock.h"
#include "os/Thread.h"

#include <atomic>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace os {

// A recursive lock in user space. One with static storage is ready before any code runs.
class Mutex {
public:
    constexpr Mutex() = default;
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Named for std::lock_guard and std::unique_lock.
    void lock();
    bool try_lock();
    void unlock();

    bool LockFor(int milliseconds);

private:
    friend class Condition;

    void LockNative();
    bool TryLockNative();
    void UnlockNative();

#ifdef _WIN32
    void* m_native = nullptr;
#else
    pthread_mutex_t m_native = PTHREAD_MUTEX_INITIALIZER;
#endif
    std::atomic<ThreadId> m_owner = kNoThread;
    int m_depth = 0;
};

// A condition variable for Mutex, on the clock of os/Clock.h.
class Condition {
public:
    Condition();
    ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    void NotifyAll();

    // The caller holds the mutex; all its holds are given up while it waits. False when the time ran out.
    template <class Predicate>
    bool Wait(Mutex& mutex, int milliseconds, Predicate isDone)
    {
        const uint64_t start = TickUs();
        while (!isDone()) {
            if (!WaitOnce(mutex, start, milliseconds))
                return false;
        }
        return true;
    }

private:
    bool WaitOnce(Mutex& mutex, uint64_t startUs, int milliseconds);
    void WaitNative(Mutex& mutex, int milliseconds);

#ifdef _WIN32
    void* m_native = nullptr;
#else
    pthread_cond_t m_native;
#endif
};

} // namespace os
