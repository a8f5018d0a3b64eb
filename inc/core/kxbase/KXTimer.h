// The timer service: a manager thread that hands due timers to up to 16 timer threads.
#pragma once

#include "kxbase/KXInterface.h"
#include "kxbase/KXSignal.h"

// Emits KXEvent::TimerFired on a timer thread; never again before the last emission has ended.
class CKXTimer : public IKXRef {
public:
    // A maximum of 0 means without end.
    CKXTimer(uint32_t intervalMs, uint32_t maxFirings) : m_interval(intervalMs), m_maxFirings(maxFirings) {}

    IKXSignal& Signal() { return m_signal; }

private:
    friend class IKXTimerManager;
    friend class IKXTimerThread;

    const uint32_t m_interval;
    const uint32_t m_maxFirings;
    IKXSignal m_signal;
    std::atomic<bool> m_armed = true; // false while due or firing
    // These two belong to the manager's thread.
    uint32_t m_firings = 0;
    uint64_t m_dueTick = 0;
};

// Counted. The last KX_TimerUninit, which ends the engine's stop, also joins threads that destroyed themselves.
int KX_TimerInit();
int KX_TimerUninit();

// The manager holds the timer until its last firing or its own end. kWrongState without the manager.
int KX_TimerAdd(KXPtr<CKXTimer> timer);
