// Threads with message queues, workers that serve many objects, and pools of workers.
// Lock order: pool, worker, thread, queue. None of these is held while a callback runs or is waited for.
#pragma once

#include "kxbase/KXCallback.h"
#include "kxbase/KXQueue.h"

#include <string>
#include <string_view>
#include <vector>

// Priority levels: up to 10 highest, to 20 above normal, to 30 normal, to 40 below normal, beyond that lowest.
inline constexpr int kLevelSocket = 24;
inline constexpr int kLevelNormal = 30;
inline constexpr int kLevelPool = 32;

// A class that overrides Run calls Stop in its own destructor, while what Run uses is still there.
class CKXThread : public CKXObject {
public:
    explicit CKXThread(std::string_view name = {}, size_t stackSize = 0, int level = kLevelNormal);
    ~CKXThread() override;

    int Start();
    // Waits for the body to end, unless called by it; so hold no lock that it takes.
    int Stop();
    // Started and not yet told to stop.
    virtual bool IsRunning() const;
    bool IsCurrentThread() const { return m_id == os::CurrentThreadId(); }
    const std::string& GetName() const { return m_name; }

    // kWrongState when the thread is not running.
    int KXPostMessage(int id, void* object = nullptr, intptr_t value = 0, std::shared_ptr<void> payload = {});
    int PostMessageW(int id, void* object = nullptr, intptr_t value = 0);
    // kTimeout when none came in time.
    int GetMessage(CKXMessageT& message, int milliseconds) { return m_queue.Get(message, milliseconds); }

    // Stops and deletes a thread object from anywhere. On the thread itself, deletion waits until it has ended.
    static void Destroy(CKXThread* thread);
    // Deletes those that were destroyed from within and have ended; with `wait`, waits for the others too.
    static void ReapDestroyed(bool wait);
    // The number of thread objects in the process.
    static int GetCount();

protected:
    // Is handed the messages that were never read.
    virtual void OnMessage(const CKXMessageT& /*message*/) {}
    virtual void OnStart() {}
    virtual void DrainQueue();
    virtual void OnExit() {}
    // The body. It ends on kMessageQuit or when IsRunning turns false.
    virtual int Run() = 0;

private:
    enum class State { Stopped, Starting, Running, Stopping };

    int Post(CKXMessageT message, const char* caller, int line);
    void ThreadProc();

    const std::string m_name;
    const size_t m_stackSize;
    const int m_level;
    CKXMutex m_stateLock;
    os::Condition m_stateChanged;
    std::atomic<State> m_state = State::Stopped;
    std::atomic<os::ThreadId> m_id = os::kNoThread;
    uint64_t m_runCount = 0;
    CKXQueue m_queue;
    os::Thread m_thread;
};

// Called with each message for the context, and with none on every pass, when it may lower the wait until the next
// pass (in milliseconds). It must not block: other contexts share the thread. The result is ignored.
using KXWorkerCallback = int (*)(void* context, const CKXMessageT* message, uint64_t tick, int* wait);

template <class Callback>
class CKXCallbackList;

// Runs from its construction.
class CKXThreadWorker final : public CKXThread {
public:
    static constexpr int kDefaultWait = 100;

    explicit CKXThreadWorker(std::string_view name = {}, size_t stackSize = 0, int level = kLevelNormal);
    ~CKXThreadWorker() override;

    // kWrongState when the pair is attached already. The callback gets kMessageAttached.
    int Attach(void* context, KXWorkerCallback callback);
    // kFailed when it is not attached. Waits for a running call, unless called on the worker's thread.
    int Detach(void* context, KXWorkerCallback callback);
    bool IsAttached(void* context, KXWorkerCallback callback) const;
    int GetAttachmentCount() const;
    // kNotFound when no attachment has the context.
    int PostToContext(void* context, int id, intptr_t value = 0, std::shared_ptr<void> payload = {});

private:
    friend class CKXThreadPool;

    int Run() override;
    void Dispatch(const CKXMessageT& message);
    int OnIdle();

    const std::unique_ptr<CKXCallbackList<KXWorkerCallback>> m_attachments;
};

// Gives each attachment a new worker while a slot is free, then the least loaded one. A worker goes with its last
// attachment. A callback may attach, detach, post, and even destroy the pool.
class CKXThreadPool : public CKXObject {
public:
    CKXThreadPool(size_t slotCount, std::string_view name, int level);
    ~CKXThreadPool() override;

    // kAlreadyRegistered when the pair is attached already.
    int Attach(void* context, KXWorkerCallback callback);
    // kNotFound when it is not attached. Waits as CKXThreadWorker::Detach does, unless told not to: for a caller that
    // a running call may itself be waiting for, and that has other means to keep the call off what it ends. A worker
    // left with no attachment that way stays, for the next one or until the pool goes.
    enum class Wait { ForRunningCall, No };
    int Detach(void* context, KXWorkerCallback callback, Wait wait = Wait::ForRunningCall);
    int PostToContext(void* context, int id, intptr_t value = 0, std::shared_ptr<void> payload = {});

private:
    const std::string m_name;
    const int m_level;
    CKXMutex m_mutex;
    std::vector<std::shared_ptr<CKXThreadWorker>> m_workers;
};

// A process-wide pool, made for its first user and gone with its last.
//     CKXSharedPool g_pool(8, "MRVDownloadPool", kLevelPool);    m_pool = g_pool.Acquire();
class CKXSharedPool {
public:
    constexpr CKXSharedPool(size_t slotCount, const char* name, int level)
        : m_slotCount(slotCount), m_name(name), m_level(level)
    {
    }

    std::shared_ptr<CKXThreadPool> Acquire();

private:
    const size_t m_slotCount;
    const char* const m_name;
    const int m_level;
    os::Mutex m_mutex;
    std::weak_ptr<CKXThreadPool> m_pool;
};
