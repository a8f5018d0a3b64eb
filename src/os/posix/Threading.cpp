/*
 * Builds threads, mutexes and condition variables on pthreads. StartNative passes the Thread
 * itself to the new thread, which calls RunBody on it, and JoinNative waits on the handle kept
 * from the start. Timed waits run on the monotonic clock, which the constructor of Condition
 * selects and WaitNative reads; the two must name the same clock.
 */
#include "os/Mutex.h"
#include "os/Thread.h"

#include <pthread.h>

namespace os {

ThreadId CurrentThreadId()
{
    return ThreadId(pthread_self());
}

// Raising a priority takes privileges here, so all threads keep the normal one.
bool Thread::StartNative(Priority, size_t stackSize)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A size of 0 keeps the system's default stack.
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize);
    const auto entry = [](void* self) -> void* {
        static_cast<Thread*>(self)->RunBody();
        return nullptr;
    };
    pthread_t thread{};
    const bool started = pthread_create(&thread, &attributes, entry, this) == 0;
    pthread_attr_destroy(&attributes);
    if (started)
        m_handle = uintptr_t(thread);
    return started;
}

void Thread::JoinNative()
{
    pthread_join(pthread_t(m_handle), nullptr);
}

Mutex::~Mutex()
{
    pthread_mutex_destroy(&m_native);
}

void Mutex::LockNative()
{
    pthread_mutex_lock(&m_native);
}

bool Mutex::TryLockNative()
{
    return pthread_mutex_trylock(&m_native) == 0;
}

void Mutex::UnlockNative()
{
    pthread_mutex_unlock(&m_native);
}

Condition::Condition()
{
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // By default the deadline would be on the wall clock, and setting that clock would stretch or
    // cut a wait.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&m_native, &attributes);
    pthread_condattr_destroy(&attributes);
}

Condition::~Condition()
{
    pthread_cond_destroy(&m_native);
}

void Condition::NotifyAll()
{
    pthread_cond_broadcast(&m_native);
}

// The caller must hold the mutex, which is released during the wait and held again on return. A
// notice, a timeout and a spurious wake-up all look alike to the caller, who has to test its
// condition again.
void Condition::WaitNative(Mutex& mutex, int milliseconds)
{
    if (milliseconds < 0) {
        pthread_cond_wait(&m_native, &mutex.m_native);
        return;
    }
    constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    // The sum is carried into seconds because a tv_nsec of a full second or more is refused. With
    // tv_nsec at 900'000'000 and a wait of 250 ms the sum is 1'150'000'000: one second is carried
    // and 150'000'000 stays.
    const int64_t nanoseconds = until.tv_nsec + int64_t(milliseconds) * 1'000'000;
    until.tv_sec += nanoseconds / kNanosecondsPerSecond;
    until.tv_nsec = nanoseconds % kNanosecondsPerSecond;
    pthread_cond_timedwait(&m_native, &mutex.m_native, &until);
}

} // namespace os
