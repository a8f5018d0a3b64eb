#include "kxbase/KXTimer.h"

#include "CountedService.h"
#include "kxbase/KXString.h"
#include "kxbase/KXThread.h"
#include "kxbase/KXTime.h"

#include <array>

namespace {

constexpr int kMessageFire = 101;
constexpr int kMessageAddTimer = 102;
constexpr int kManagerLevel = 35;
constexpr int kPassMs = 5;
constexpr size_t kThreadSlots = 16;
constexpr uint64_t kIdleLimitMs = 60000;

// A timer's reference as the payload of a message.
std::shared_ptr<void> AsPayload(KXPtr<CKXTimer> timer)
{
    return std::make_shared<KXPtr<CKXTimer>>(std::move(timer));
}

const KXPtr<CKXTimer>& TimerOf(const CKXMessageT& message)
{
    return *static_cast<KXPtr<CKXTimer>*>(message.payload.get());
}

} // namespace

class IKXTimerThread final : public CKXThread {
public:
    explicit IKXTimerThread(unsigned number) : CKXThread(KX_Format("TimerThread-%u", number), 0, kLevelNormal)
    {
        Start();
    }
    ~IKXTimerThread() override { Stop(); }

    bool IsIdle() const { return !m_busy; }
    bool HasIdledOut(uint64_t now) const { return IsIdle() && m_lastUsed + kIdleLimitMs < now; }

    void Fire(const KXPtr<CKXTimer>& timer, uint64_t now)
    {
        m_busy = true;
        m_lastUsed = now;
        KXPostMessage(kMessageFire, nullptr, 0, AsPayload(timer));
    }

private:
    int Run() override
    {
        CKXMessageT message;
        while (GetMessage(message, kInfinite) == kOk && message.id != kMessageQuit) {
            CKXTimer& timer = *TimerOf(message);
            timer.m_signal.Emit(&timer, KXEvent::TimerFired);
            timer.m_armed = true;
            m_busy = false;
        }
        return kOk;
    }

    std::atomic<bool> m_busy = false;
    uint64_t m_lastUsed = 0; // of the manager's thread
};

// Its lists belong to its own thread.
class IKXTimerManager final : public CKXThread {
public:
    IKXTimerManager() : CKXThread("KXTimerM", 0, kManagerLevel) { Start(); }
    ~IKXTimerManager() override { Stop(); }

private:
    int Run() override
    {
        while (IsRunning()) {
            CKXMessageT message;
            const bool hasMessage = GetMessage(message, HasWork() ? kPassMs : kInfinite) == kOk;
            const uint64_t now = KX_GetTickMs();
            if (hasMessage && message.id == kMessageAddTimer) {
                m_timers.push_back(TimerOf(message));
                m_timers.back()->m_dueTick = now + m_timers.back()->m_interval;
            }
            Schedule(now);
            Dispatch(now);
            Retire(now);
        }
        m_threads = {};
        return kOk;
    }

    bool HasWork() const
    {
        const auto exists = [](const auto& thread) { return thread != nullptr; };
        return !m_timers.empty() || std::any_of(m_threads.begin(), m_threads.end(), exists);
    }

    void Schedule(uint64_t now)
    {
        for (const KXPtr<CKXTimer>& timer : m_timers) {
            if (!timer->m_armed || timer->m_dueTick > now)
                continue;
            timer->m_armed = false;
            timer->m_dueTick = now + timer->m_interval;
            ++timer->m_firings;
            m_pending.push_back(timer);
        }
        std::erase_if(m_timers, [](const KXPtr<CKXTimer>& timer) {
            return timer->m_maxFirings != 0 && timer->m_firings >= timer->m_maxFirings;
        });
    }

    void Dispatch(uint64_t now)
    {
        while (IKXTimerThread* thread = m_pending.empty() ? nullptr : FindIdleThread()) {
            thread->Fire(m_pending.front(), now);
            m_pending.pop_front();
        }
    }

    IKXTimerThread* FindIdleThread()
    {
        for (const auto& thread : m_threads) {
            if (thread && thread->IsIdle())
                return thread.get();
        }
        const auto empty = std::find(m_threads.begin(), m_threads.end(), nullptr);
        if (empty == m_threads.end())
            return nullptr;
        *empty = std::make_unique<IKXTimerThread>(unsigned(empty - m_threads.begin()) + 1);
        return empty->get();
    }

    void Retire(uint64_t now)
    {
        for (auto& thread : m_threads) {
            if (thread && thread->HasIdledOut(now))
                thread.reset();
        }
    }

    std::vector<KXPtr<CKXTimer>> m_timers;
    std::deque<KXPtr<CKXTimer>> m_pending;
    std::array<std::unique_ptr<IKXTimerThread>, kThreadSlots> m_threads;
};

using TimerService = CKXCountedService<IKXTimerManager>;

int KX_TimerInit()
{
    TimerService::Instance().AddUser();
    return kOk;
}

int KX_TimerUninit()
{
    std::shared_ptr<IKXTimerManager> ended;
    TimerService::Instance().RemoveUser(ended);
    if (ended) {
        ended->Stop();
        CKXThread::ReapDestroyed(true);
    }
    return kOk;
}

int KX_TimerAdd(KXPtr<CKXTimer> timer)
{
    if (!timer)
        return kNullObject;
    const auto manager = TimerService::Instance().Get();
    return manager ? manager->KXPostMessage(kMessageAddTimer, nullptr, 0, AsPayload(std::move(timer))) : kWrongState;
}
