#include "support/Crowd.h"

#include "kxbase/KXThread.h"

#include <cstdio>
#include <cstdlib>
#include <latch>

namespace test {

Watchdog::Watchdog(std::chrono::milliseconds limit)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "a test";
    m_thread = std::thread([this, limit, name = std::move(name)] {
        std::unique_lock lock(m_mutex);
        if (m_ended.wait_for(lock, limit, [this] { return m_hasEnded; }))
            return;
        std::fprintf(stderr, "FAILED: %s still runs after %lld ms, and is taken to hang\n", name.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    });
}

Watchdog::~Watchdog()
{
    {
        const std::lock_guard lock(m_mutex);
        m_hasEnded = true;
    }
    m_ended.notify_all();
    m_thread.join();
}

std::chrono::milliseconds CrowdTime(std::chrono::milliseconds byDefault)
{
    const char* seconds = std::getenv("TALMORA_CROWD_SECONDS");
    return seconds && std::atoi(seconds) > 0 ? std::chrono::seconds(std::atoi(seconds)) : byDefault;
}

bool ThreadsEndTo(int before)
{
    return WaitFor([&] { return CKXThread::ReapDestroyed(false), CKXThread::GetCount() <= before; });
}

void Together(const std::vector<std::function<void()>>& actions)
{
    std::latch start(std::ptrdiff_t(actions.size()));
    std::vector<std::thread> threads;
    for (const std::function<void()>& action : actions) {
        threads.emplace_back([&start, &action] {
            start.arrive_and_wait();
            action();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace test
