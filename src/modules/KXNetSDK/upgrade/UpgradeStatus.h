#pragma once

#include "KXMedia/KXDevice.h"
#include "kxbase/KXMutex.h"
#include "kxbase/KXTime.h"

#include <optional>

// The state and the progress of an upgrade, with the watchdog that fails one which has stalled. Safe on any thread.
class CUpgradeStatus {
public:
    // No progress, and a fresh watchdog.
    void Reset(KXUpgradeState state);
    void SetState(KXUpgradeState state);
    // Each of these two sets its state, too.
    void SetTransferred(uint64_t bytes, uint64_t total);
    void SetWritten(int64_t percent);

    KXUpgradeState GetState() const;
    int GetProgress() const;
    // The same, for the page: the watchdog looks only while it is polled. The same progress at two looks is a stall.
    int PollProgress();

private:
    mutable CKXMutex m_lock;
    KXUpgradeState m_state = kUpgradeIdle;
    int m_progress = 0;
    CKXTimeout m_watchdog;
    std::optional<int> m_firstLook;
};
