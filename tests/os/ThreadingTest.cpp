#include "os/Event.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

bool OtherThreadCanLock(os::Mutex& mutex, int milliseconds)
{
    bool locked = false;
    os::Thread other;
    other.Start([&] {
        locked = mutex.LockFor(milliseconds);
        if (locked)
            mutex.unlock();
    });
    other.Join();
    return locked;
}

TEST(Mutex, KeepsOthersOutUntilEveryHoldIsReleased)
{
    os::Mutex mutex;
    mutex.lock();
    ASSERT_TRUE(mutex.LockFor(0));
    mutex.unlock();
    EXPECT_FALSE(OtherThreadCanLock(mutex, 0));
    EXPECT_FALSE(OtherThreadCanLock(mutex, 20));
    mutex.unlock();
    EXPECT_TRUE(OtherThreadCanLock(mutex, 0));
}

TEST(Condition, GivesUpAllHoldsWhileItWaits)
{
    os::Mutex mutex;
    os::Condition changed;
    bool done = false;
    os::Thread other;
    std::lock_guard outer(mutex);
    std::lock_guard inner(mutex);
    other.Start([&] {
        std::lock_guard lock(mutex);
        done = true;
        changed.NotifyAll();
    });
    EXPECT_TRUE(changed.Wait(mutex, 60'000, [&] { return done; }));
}

TEST(Event, StaysSignalledOnlyWhenItIsManual)
{
    for (bool autoReset : {false, true}) {
        os::Event event(autoReset);
        EXPECT_FALSE(event.Wait(1));
        event.Set();
        EXPECT_TRUE(event.Wait(0));
        EXPECT_EQ(event.Wait(0), !autoReset);
        event.Reset();
        EXPECT_FALSE(event.Wait(0));
    }
}

TEST(Clock, AdvancingEndsTimedWaitsAndSleeps)
{
    constexpr int kHourMs = 3'600'000;
    os::Event never(false);
    std::atomic<int> ended = 0;
    os::Thread waiter;
    os::Thread sleeper;
    waiter.Start([&] { ended += !never.Wait(kHourMs); });
    sleeper.Start([&] {
        os::Sleep(kHourMs);
        ++ended;
    });
    EXPECT_TRUE(test::Stays([&] { return ended == 0; }));

    const int64_t before = os::UnixTimeMs();
    EXPECT_TRUE(test::WaitFor([&] {
        os::AdvanceClock(kHourMs);
        return ended == 2;
    }));
    EXPECT_GE(os::UnixTimeMs() - before, kHourMs);
}

} // namespace
