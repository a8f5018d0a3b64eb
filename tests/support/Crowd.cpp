/*
 * Holds what a crowd needs whatever its sender's type: Together starts threads and lets them go
 * through a barrier, while a Watchdog waits on a thread of its own to end a program that hangs.
 */
#include "support/Crowd.h"

#include "kxbase/KXThread.h"

#include <cstdio>
#include <cstdlib>

namespace test {

Watchdog::Watchdog(std::chrono::milliseconds limit)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "a test";
    m_thread = std::thread([this, limit, name = std::move(name)] {
        std::unique_lock lock(m_mutex);
        // The flag covers both a wake without cause and an end that came before the wait began.
        if (m_ended.wait_for(lock, limit, [this] { return m_hasEnded; }))
            return;
        std::fprintf(stderr, "FAILED: %s still runs after %lld ms, and is taken to hang\n", name.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        // Runs no destructors or exit handlers, which might wait for the hung threads.
        std::_Exit(EXIT_FAILURE);
    });
}

Watchdog::~Watchdog()
{
    {
        // The lock must go before the join, as the thread needs the mutex to leave its wait.
        const std::lock_guard lock(m_mutex);
        m_hasEnded = true;
    }
    m_ended.notify_all();
    m_thread.join();
}

std::chrono::milliseconds CrowdTime(std::chrono::milliseconds byDefault)
{
    const char* seconds = std::getenv("TALMORA_CROWD_SECONDS");
    // "5" gives 5000 ms; "0" or text that is no number gives the default.
    return seconds && std::atoi(seconds) > 0 ? std::chrono::seconds(std::atoi(seconds)) : byDefault;
}

bool ThreadsEndTo(int before)
{
    // The comma reaps first and then counts, on every poll.
    return WaitFor([&] { return CKXThread::ReapDestroyed(false), CKXThread::GetCount() <= before; });
}

// Not std::latch: MinGW's C++ library waits on an atomic through a pool of its own, and under load a thread that
// waited there was seen never to wake, so that the crowd hung before it began.
void Together(const std::vector<std::function<void()>>& actions)
{
    std::mutex mutex;
    std::condition_variable allArrived;
    size_t arrived = 0;
    std::vector<std::thread> threads;
    for (const std::function<void()>& action : actions) {
        threads.emplace_back([&, &action = action] {
            {
                std::unique_lock lock(mutex);
                // Of three threads, two wait at 1 and 2; the third makes it 3, wakes them and
                // passes straight through.
                if (++arrived == actions.size())
                    allArrived.notify_all();
                allArrived.wait(lock, [&] { return arrived == actions.size(); });
            }
            action();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace test
