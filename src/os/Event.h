#pragma once

#include "os/Mutex.h"

namespace os {

// Starts non-signalled. An auto-reset event lets one waiter through for each Set.
class Event {
public:
    explicit Event(bool autoReset) : m_autoReset(autoReset) {}

    void Set();
    void Reset();
    // False when the time ran out.
    bool Wait(int milliseconds = kInfinite);

private:
    const bool m_autoReset;
    Mutex m_mutex;
    Condition m_changed;
    bool m_signalled = false;
};

} // namespace os
