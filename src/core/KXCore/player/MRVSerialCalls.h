#pragma once

#include "kxbase/KXMutex.h"

#include <deque>
#include <functional>

// Runs calls one at a time, each whole. A call that comes while another runs, perhaps from a subscriber that the
// running one tells, or from a thread that such a subscriber waits for, is left to the thread that runs them, which
// runs it next: its caller goes on at once, and waits for nothing.
class MRVSerialCalls {
public:
    void Run(std::function<void()> call);

private:
    // False, and nothing runs here any more, once none is left.
    bool TakeNext(std::function<void()>& call);

    CKXMutex m_lock;
    std::deque<std::function<void()>> m_waiting;
    bool m_isRunning = false;
};
