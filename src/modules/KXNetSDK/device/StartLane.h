#pragma once

#include "KXNetSDK/device/LoginTask.h"

#include <deque>

// The starts of one owner on a device, in the order given, on a task of their own: a start that waits long for the
// device holds up no other owner's.
class CStartLane {
public:
    CStartLane() : m_task([this] { Run(); }) {}

    void Queue(std::function<void()> start);
    // Nothing queued and nothing running, so it may go.
    bool IsIdle() const;
    // Forgets what is queued, and waits for what runs.
    void End();

private:
    void Run();

    mutable CKXMutex m_lock;
    std::deque<std::function<void()>> m_starts;
    CLoginTask m_task;
};
