// Locks, events and the pause.
#pragma once

#include "kxbase/KXObject.h"
#include "os/Event.h"

#include <utility>

inline constexpr int kInfinite = os::kInfinite;

// Recursive: each Lock needs its own Unlock. std::unique_lock and os::Condition take it too.
class CKXMutex : public CKXObject, public os::Mutex {
public:
    // False when the time ran out.
    bool Lock(int milliseconds = kInfinite) { return LockFor(milliseconds); }
    void Unlock() { unlock(); }
};

class CKXGuard : public CKXObject {
public:
    [[nodiscard]] explicit CKXGuard(CKXMutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~CKXGuard() override { m_mutex.unlock(); }
    CKXGuard(const CKXGuard&) = delete;
    CKXGuard& operator=(const CKXGuard&) = delete;

private:
    CKXMutex& m_mutex;
};

// Empties a shared member under its lock and hands out what it held, to be used or released outside the lock.
template <class T>
T KX_TakeGuarded(CKXMutex& mutex, T& member)
{
    CKXGuard guard(mutex);
    return std::exchange(member, T());
}

// Set, Reset and Wait are those of os::Event.
class CKXEvent : public CKXObject, public os::Event {
public:
    explicit CKXEvent(bool autoReset) : os::Event(autoReset) {}
};

// The result code for the Win32 result of a wait that did not succeed.
int KX_WaitResultToError(uint32_t waitResult);

// Pauses, and returns kTimeout. The control's KXCore_Sleep is this.
int KX_Sleep(int milliseconds);
