/*
 * Builds threads on _beginthreadex and locking on slim locks and Windows condition variables. Both
 * primitives live in a pointer-sized m_native, which AsLock and AsCondition view as the Windows
 * type; they need no cleanup, hence the defaulted destructors. JoinNative also closes the thread's
 * handle, so it may run once for each successful start.
 */
#include "os/Mutex.h"
#include "os/Thread.h"
#include "os/win/Windows.h"

#include <process.h>

namespace os {
namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

// Takes the member by reference because Windows knows a lock by its address; a copy would be
// another lock. The unlocked state is a null pointer, so the storage must begin as null.
PSRWLOCK AsLock(void*& storage)
{
    return reinterpret_cast<PSRWLOCK>(&storage);
}

PCONDITION_VARIABLE AsCondition(void*& storage)
{
    return reinterpret_cast<PCONDITION_VARIABLE>(&storage);
}

int ToThreadPriority(Priority priority)
{
    switch (priority) {
    case Priority::Highest: return THREAD_PRIORITY_HIGHEST;
    case Priority::AboveNormal: return THREAD_PRIORITY_ABOVE_NORMAL;
    case Priority::BelowNormal: return THREAD_PRIORITY_BELOW_NORMAL;
    case Priority::Lowest: return THREAD_PRIORITY_LOWEST;
    default: return THREAD_PRIORITY_NORMAL;
    }
}

} // namespace

ThreadId CurrentThreadId()
{
    return GetCurrentThreadId();
}

bool Thread::StartNative(Priority priority, size_t stackSize)
{
    struct Entry {
        // A 32-bit thread starts with a stack that is not aligned as FFmpeg's vector code needs it.
        __attribute__((force_align_arg_pointer)) static unsigned __stdcall Run(void* self)
        {
            static_cast<Thread*>(self)->RunBody();
            return 0;
        }
    };
    // Unlike CreateThread, _beginthreadex prepares the C runtime for the thread and leaves the
    // handle open for JoinNative. It returns 0 on failure, and a stack size of 0 means the
    // executable's default.
    m_handle = _beginthreadex(nullptr, unsigned(stackSize), &Entry::Run, this, 0, nullptr);
    // The thread is already running here, so its first steps may be taken at normal priority.
    if (m_handle != 0)
        SetThreadPriority(reinterpret_cast<HANDLE>(m_handle), ToThreadPriority(priority));
    return m_handle != 0;
}

void Thread::JoinNative()
{
    WaitForSingleObject(reinterpret_cast<HANDLE>(m_handle), INFINITE);
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

Mutex::~Mutex() = default;

// Slim locks are not recursive: a thread that locks twice waits for itself.
void Mutex::LockNative()
{
    AcquireSRWLockExclusive(AsLock(m_native));
}

bool Mutex::TryLockNative()
{
    return TryAcquireSRWLockExclusive(AsLock(m_native)) != 0;
}

void Mutex::UnlockNative()
{
    ReleaseSRWLockExclusive(AsLock(m_native));
}

Condition::Condition() = default;
Condition::~Condition() = default;

void Condition::NotifyAll()
{
    WakeAllConditionVariable(AsCondition(m_native));
}

void Condition::WaitNative(Mutex& mutex, int milliseconds)
{
    const DWORD time = milliseconds < 0 ? INFINITE : DWORD(milliseconds);
    // The flags of 0 say that the lock is held exclusively, as LockNative takes it. It is released
    // during the sleep and held again on return. The result is dropped, so callers must test their
    // condition again after a wake-up or a timeout.
    SleepConditionVariableSRW(AsCondition(m_native), AsLock(mutex.m_native), time, 0);
}

} // namespace os
