#include "os/Clock.h"

#include "os/Native.h"

#include <mutex>

namespace os {
namespace {

// The C library reloads the zone inside these calls, under a lock that the thread sanitizer cannot see.
std::mutex g_zoneLock;

int64_t ReadClockUs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return int64_t(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

} // namespace

uint64_t native::TickUs()
{
    return uint64_t(ReadClockUs(CLOCK_MONOTONIC));
}

int64_t native::UnixTimeMs()
{
    return ReadClockUs(CLOCK_REALTIME) / 1000;
}

void native::Sleep(int milliseconds)
{
    const timespec time{.tv_sec = milliseconds / 1000, .tv_nsec = milliseconds % 1000 * 1'000'000L};
    nanosleep(&time, nullptr);
}

std::tm ToLocalTime(int64_t unixSeconds)
{
    std::lock_guard lock(g_zoneLock);
    const time_t seconds = unixSeconds;
    std::tm fields{};
    localtime_r(&seconds, &fields);
    return fields;
}

int64_t FromLocalTime(std::tm fields)
{
    std::lock_guard lock(g_zoneLock);
    return mktime(&fields);
}

FineTimerResolution::FineTimerResolution() = default;
FineTimerResolution::~FineTimerResolution() = default;

} // namespace os
