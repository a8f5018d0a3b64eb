#include "kxbase/KXThread.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXString.h"
#include "kxbase/KXTime.h"

#include <algorithm>
#include <mutex>

namespace {

std::atomic<int> g_threadCount = 0;

// Threads that were destroyed from within, until another thread joins them. The list and its lock are never
// destroyed: no thread may be joined under the loader lock, and a thread that released its own owner may still be
// adding itself as the process ends.
CKXMutex& DestroyedLock()
{
    static auto* lock = new CKXMutex;
    return *lock;
}

std::vector<CKXThread*>& Destroyed()
{
    static auto* threads = new std::vector<CKXThread*>;
    return *threads;
}

os::Priority PriorityOf(int level)
{
    if (level <= 10)
        return os::Priority::Highest;
    if (level <= 20)
        return os::Priority::AboveNormal;
    if (level <= 30)
        return os::Priority::Normal;
    return level <= 40 ? os::Priority::BelowNormal : os::Priority::Lowest;
}

} // namespace

CKXThread::CKXThread(std::string_view name, size_t stackSize, int level)
    : m_name(name.empty() ? KX_Format("Thread_%p", static_cast<void*>(this)) : std::string(name)),
      m_stackSize(stackSize), m_level(level)
{
    ++g_threadCount;
}

CKXThread::~CKXThread()
{
    Stop();
    --g_threadCount;
}

int CKXThread::Start()
{
    CKXGuard guard(m_stateLock);
    if (m_state == State::Stopping && IsCurrentThread())
        return kWrongState;
    m_stateChanged.Wait(m_stateLock, kInfinite, [this] { return m_state != State::Stopping; });
    if (m_state != State::Stopped)
        return kOk;
    m_state = State::Starting;
    ++m_runCount;
    if (m_thread.Start([this] { ThreadProc(); }, PriorityOf(m_level), m_stackSize))
        return kOk;
    m_state = State::Stopped;
    return kFailed;
}

int CKXThread::Stop()
{
    CKXGuard guard(m_stateLock);
    if (m_state == State::Starting || m_state == State::Running) {
        m_state = State::Stopping;
        m_queue.Put({.id = kMessageQuit});
    }
    if (IsCurrentThread())
        return kOk;
    // Someone else may start the next run before this wakes.
    const uint64_t run = m_runCount;
    m_stateChanged.Wait(m_stateLock, kInfinite, [&] { return m_state == State::Stopped || m_runCount != run; });
    if (m_runCount == run)
        m_thread.Join();
    return kOk;
}

bool CKXThread::IsRunning() const
{
    const State state = m_state;
    return state == State::Starting || state == State::Running;
}

void CKXThread::ThreadProc()
{
    {
        CKXGuard guard(m_stateLock);
        m_id = os::CurrentThreadId();
        if (m_state == State::Starting)
            m_state = State::Running;
    }
    try {
        OnStart();
        Run();
    } catch (const std::exception&) {
        KX_REPORT_FAILURE("CKXThread::ThreadProc");
    }
    {
        // From here on nothing is posted, so the next run finds an empty queue.
        CKXGuard guard(m_stateLock);
        m_state = State::Stopping;
    }
    OnExit();
    DrainQueue();

    CKXGuard guard(m_stateLock);
    m_id = os::kNoThread;
    m_state = State::Stopped;
    m_stateChanged.NotifyAll();
}

void CKXThread::DrainQueue()
{
    CKXMessageT message;
    while (m_queue.Get(message, 0) == kOk)
        OnMessage(message);
}

int CKXThread::KXPostMessage(int id, void* object, intptr_t value, std::shared_ptr<void> payload)
{
    return Post({.id = id, .object = object, .value = value, .payload = std::move(payload)}, "CKXThread::KXPostMessage",
                __LINE__);
}

int CKXThread::PostMessageW(int id, void* object, intptr_t value)
{
    return Post({.id = id, .object = object, .value = value}, "CKXThread::PostMessageW", __LINE__);
}

int CKXThread::Post(CKXMessageT message, const char* caller, int line)
{
    message.tick = uint32_t(KX_GetTickMs());
    {
        CKXGuard guard(m_stateLock);
        if (CKXThread::IsRunning())
            return m_queue.Put(std::move(message));
    }
    KX_Log("%s(%d)--------->Invalid state.\n", caller, line);
    return kWrongState;
}

void CKXThread::Destroy(CKXThread* thread)
{
    if (!thread)
        return;
    ReapDestroyed(false);
    thread->Stop();
    if (!thread->IsCurrentThread()) {
        delete thread;
        return;
    }
    CKXGuard guard(DestroyedLock());
    Destroyed().push_back(thread);
}

void CKXThread::ReapDestroyed(bool wait)
{
    std::vector<CKXThread*> reaped;
    {
        CKXGuard guard(DestroyedLock());
        std::vector<CKXThread*>& threads = Destroyed();
        const auto first = std::partition(threads.begin(), threads.end(), [wait](const CKXThread* thread) {
            return wait ? thread->IsCurrentThread() : thread->m_state != State::Stopped;
        });
        reaped.assign(first, threads.end());
        threads.erase(first, threads.end());
    }
    for (CKXThread* thread : reaped) {
        thread->Stop();
        delete thread;
    }
}

int CKXThread::GetCount()
{
    return g_threadCount;
}
