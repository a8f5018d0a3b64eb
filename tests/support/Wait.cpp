/*
 * Polls a condition with pauses that grow from 1 ms to 10 ms, either until it holds or to show
 * that it never fails.
 */
#include "support/Wait.h"

#include "support/Platform.h"

namespace test {

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    constexpr auto kLongestPause = 10ms;
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is asked before the clock, so a limit of zero still gives it one try.
    for (auto pause = 1ms; !condition(); pause = std::min(pause + 1ms, kLongestPause)) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        platform::Idle(pause);
    }
    return true;
}

bool Stays(const std::function<bool()>& condition, std::chrono::milliseconds time)
{
    return !WaitFor([&] { return !condition(); }, time);
}

} // namespace test
