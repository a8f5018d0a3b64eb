#include "kxbase/KXAsync.h"

#include "CountedService.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXThread.h"

#include <map>
#include <utility>

namespace {

constexpr int kMessageCall = 201;
constexpr int kMessageDestroyTask = 202;
constexpr int kTaskIdleWaitMs = 10000;

} // namespace

class IASYNCExecTask : public CKXObject {
public:
    int Exec(void* context, KXSignalCallback function)
    {
        CKXGuard guard(m_mutex);
        if (m_pending.function || m_finished)
            return kWrongState;
        if (!m_worker) {
            m_worker = std::make_unique<CKXThreadWorker>("IASYNCExecTask", 0, kLevelNormal);
            m_worker->Attach(this, KXCallback<&IASYNCExecTask::OnMessage>);
        }
        const int result = m_worker->PostToContext(this, kMessageCall);
        if (result == kOk)
            m_pending = {context, function};
        return result;
    }

    bool IsOwnThread()
    {
        CKXGuard guard(m_mutex);
        return m_worker && m_worker->IsCurrentThread();
    }

    // Lets the pending and the running call end, then ends the thread.
    void Finish()
    {
        {
            CKXGuard guard(m_mutex);
            m_changed.Wait(m_mutex, kInfinite, [this] { return !m_pending.function && !m_calling; });
            m_finished = true;
        }
        if (m_worker)
            m_worker->Stop();
    }

private:
    struct Call {
        void* context = nullptr;
        KXSignalCallback function = nullptr;
    };

    void OnMessage(const CKXMessageT* message, uint64_t, int* wait)
    {
        *wait = kTaskIdleWaitMs;
        if (message && message->id == kMessageCall) {
            const Call call = TakePending();
            call.function(call.context, this, KXEvent::AsyncCall, this, reinterpret_cast<intptr_t>(call.context));
            return;
        }
        // A pass follows every call, also one that ended with an exception.
        CKXGuard guard(m_mutex);
        m_calling = false;
        m_changed.NotifyAll();
    }

    Call TakePending()
    {
        CKXGuard guard(m_mutex);
        m_calling = true;
        return std::exchange(m_pending, {});
    }

    CKXMutex m_mutex;
    os::Condition m_changed;
    Call m_pending;
    bool m_calling = false;
    bool m_finished = false;
    std::unique_ptr<CKXThreadWorker> m_worker;
};

namespace {

using TaskPtr = std::shared_ptr<IASYNCExecTask>;

class IASYNCExecManager final : public CKXThread {
public:
    IASYNCExecManager() : CKXThread("ASYNCExecM", 0, kLevelNormal) { Start(); }
    ~IASYNCExecManager() override { Shutdown(); }

    IASYNCExecTask* CreateTask()
    {
        const auto task = std::make_shared<IASYNCExecTask>();
        CKXGuard guard(m_mutex);
        return m_tasks.emplace(task.get(), task).first->first;
    }

    TaskPtr Find(IASYNCExecTask* task)
    {
        CKXGuard guard(m_mutex);
        const auto found = m_tasks.find(task);
        return found != m_tasks.end() ? found->second : nullptr;
    }

    void DestroyTask(const TaskPtr& task)
    {
        task->Finish();
        CKXGuard guard(m_mutex);
        m_tasks.erase(task.get());
    }

    int GetTaskCount()
    {
        CKXGuard guard(m_mutex);
        return int(m_tasks.size());
    }

    void Shutdown()
    {
        Stop();
        while (const TaskPtr task = AnyTask())
            DestroyTask(task);
    }

private:
    int Run() override
    {
        CKXMessageT message;
        while (GetMessage(message, kInfinite) == kOk && message.id != kMessageQuit) {
            if (message.id == kMessageDestroyTask)
                DestroyTask(std::static_pointer_cast<IASYNCExecTask>(message.payload));
        }
        return kOk;
    }

    TaskPtr AnyTask()
    {
        CKXGuard guard(m_mutex);
        return m_tasks.empty() ? nullptr : m_tasks.begin()->second;
    }

    CKXMutex m_mutex;
    std::map<IASYNCExecTask*, TaskPtr> m_tasks;
};

using Executor = CKXCountedService<IASYNCExecManager>;

} // namespace

int KX_AsyncInit()
{
    return Executor::Instance().AddUser();
}

int KX_AsyncUninit()
{
    std::shared_ptr<IASYNCExecManager> ended;
    const int users = Executor::Instance().RemoveUser(ended);
    if (ended)
        ended->Shutdown();
    return users;
}

int KX_AsyncCreateTask(IASYNCExecTask*& task)
{
    task = nullptr;
    const auto executor = Executor::Instance().Get();
    if (!executor)
        return kWrongState;
    try {
        task = executor->CreateTask();
    } catch (const std::bad_alloc&) {
        KX_REPORT_FAILURE("KX_AsyncCreateTask");
        return kOutOfMemory;
    }
    return kOk;
}

int KX_AsyncExec(IASYNCExecTask* task, void* context, KXSignalCallback function)
{
    if (!task)
        return kNullObject;
    if (!context || !function)
        return kBadArgument;
    const auto executor = Executor::Instance().Get();
    const TaskPtr live = executor ? executor->Find(task) : nullptr;
    return live ? live->Exec(context, function) : kWrongState;
}

int KX_AsyncDestroyTask(IASYNCExecTask* task, bool now)
{
    if (!task)
        return kNullObject;
    const auto executor = Executor::Instance().Get();
    if (!executor)
        return kWrongState;
    const TaskPtr live = executor->Find(task);
    if (!live)
        return kOk;
    // The post fails only while the executor shuts down, and that destroys every task.
    if (live->IsOwnThread() || (!now && executor->IsRunning()))
        executor->KXPostMessage(kMessageDestroyTask, task, 0, live);
    else
        executor->DestroyTask(live);
    return kOk;
}

int KX_AsyncGetTaskCount()
{
    const auto executor = Executor::Instance().Get();
    return executor ? executor->GetTaskCount() : 0;
}
