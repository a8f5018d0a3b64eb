#include "os/Clock.h"

#include "os/Native.h"

#include <algorithm>
#include <atomic>

namespace os {
namespace {

// Waits sleep in slices, so that they notice when the clock was advanced.
constexpr int64_t kLongestSleepMs = 100;

std::atomic<int64_t> g_advancedMs = 0;

} // namespace

uint64_t TickUs()
{
    return native::TickUs() + uint64_t(g_advancedMs * 1000);
}

int64_t UnixTimeMs()
{
    return native::UnixTimeMs() + g_advancedMs;
}

void AdvanceClock(int64_t milliseconds)
{
    g_advancedMs += std::max<int64_t>(milliseconds, 0);
}

int NextSleepMs(uint64_t startUs, int milliseconds)
{
    const int64_t elapsedMs = int64_t(TickUs() - startUs) / 1000;
    return int(std::clamp<int64_t>(milliseconds - elapsedMs, 0, kLongestSleepMs));
}

void Sleep(int milliseconds)
{
    const uint64_t start = TickUs();
    while (const int slice = NextSleepMs(start, milliseconds))
        native::Sleep(slice);
}

} // namespace os
