#include "KXNetSDK/device/LoginTask.h"

#include <utility>

int CLoginTask::Start()
{
    CKXGuard guard(m_lock);
    m_isRequested = true;
    if (m_task)
        return kOk;
    if (const int result = KX_AsyncCreateTask(m_task); result != kOk)
        return result;
    const int result = KX_AsyncExec(m_task, this, KXCallback<&CLoginTask::Run>);
    if (result != kOk)
        KX_AsyncDestroyTask(std::exchange(m_task, nullptr), false);
    return result;
}

bool CLoginTask::IsRunning() const
{
    CKXGuard guard(m_lock);
    return m_task != nullptr;
}

void CLoginTask::Join()
{
    IASYNCExecTask* task = nullptr;
    {
        CKXGuard guard(m_lock);
        task = std::exchange(m_task, nullptr);
    }
    if (task)
        KX_AsyncDestroyTask(task, true);
}

void CLoginTask::Run(void* task, KXEvent, void*, intptr_t)
{
    const std::shared_ptr<const std::atomic<bool>> isGone = m_isGone;
    const std::function<void()> login = m_login;
    while (TakeRequest(static_cast<IASYNCExecTask*>(task))) {
        login();
        if (*isGone)
            return;
    }
}

// After a false answer this object may be gone at any moment.
bool CLoginTask::TakeRequest(IASYNCExecTask* task)
{
    {
        CKXGuard guard(m_lock);
        if (m_task != task)
            return false;
        if (std::exchange(m_isRequested, false))
            return true;
        m_task = nullptr;
    }
    KX_AsyncDestroyTask(task, false);
    return false;
}
