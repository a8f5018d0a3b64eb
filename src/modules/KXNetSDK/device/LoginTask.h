#pragma once

#include "kxbase/KXAsync.h"
#include "kxbase/KXMutex.h"

#include <atomic>
#include <functional>
#include <memory>

// Runs a device's login, or a step towards it, on a task of the asynchronous executor, which exists only meanwhile.
// Whoever takes the task out under the lock destroys it: the task itself when it is done, or Join. The login may let
// go of this object's owner, even on the task itself: the task then touches the object no further.
class CLoginTask {
public:
    explicit CLoginTask(std::function<void()> login) : m_login(std::move(login)) {}
    ~CLoginTask()
    {
        *m_isGone = true;
        Join();
    }

    // While a login runs, another one follows it.
    int Start();
    bool IsRunning() const;
    // Waits for the running login, and drops one that was to follow.
    void Join();

private:
    void Run(void* task, KXEvent, void*, intptr_t);
    bool TakeRequest(IASYNCExecTask* task);

    const std::function<void()> m_login;
    // Outlives this object for as long as a task runs.
    const std::shared_ptr<std::atomic<bool>> m_isGone = std::make_shared<std::atomic<bool>>(false);
    mutable CKXMutex m_lock;
    IASYNCExecTask* m_task = nullptr;
    bool m_isRequested = false;
};
