#include "os/Clock.h"

#include "os/Native.h"

#include <algorithm>
#include <atomic>

namespace os {
namespace {

// Waits sleep in slices, so that they notice when the clock was advanced.
constexpr int64_t kLongestSleepMs = 100;

std::atomic<int64_t> g_advancedMs = 0;
// Where a still clock stands: 0 while the clock runs.
std::atomic<uint64_t> g_stillTickUs = 0;
std::atomic<int64_t> g_stillUnixMs = 0;

} // namespace

uint64_t TickUs()
{
    const uint64_t still = g_stillTickUs;
    return (still ? still : native::TickUs()) + uint64_t(g_advancedMs * 1000);
}

int64_t UnixTimeMs()
{
    const int64_t still = g_stillUnixMs;
    return (still ? still : native::UnixTimeMs()) + g_advancedMs;
}

StillClock::StillClock()
{
    g_stillUnixMs = native::UnixTimeMs();
    g_stillTickUs = native::TickUs();
}

StillClock::~StillClock()
{
    g_stillTickUs = 0;
    g_stillUnixMs = 0;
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
