/*
 * Reads the Windows clocks, the performance counter for spans of time and the system time for
 * dates, and converts between Unix seconds and local calendar fields. A FineTimerResolution asks
 * for a timer period of 1 ms while it lives, and its destructor gives back the same period.
 */
#include "os/Clock.h"

#include "os/Native.h"
#include "os/win/Windows.h"

#include <mmsystem.h>

namespace os {

uint64_t native::TickUs()
{
    // The frequency is fixed while the system runs, so it is asked once.
    static const uint64_t frequency = [] {
        LARGE_INTEGER value{};
        QueryPerformanceFrequency(&value);
        return uint64_t(value.QuadPart);
    }();
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    const uint64_t count = uint64_t(counter.QuadPart);
    // Whole seconds and the remainder are scaled apart, since count * 1'000'000 could overflow. At
    // a frequency of 10'000'000 a count of 25'000'000 gives 2'000'000 + 500'000 microseconds.
    return count / frequency * 1'000'000 + count % frequency * 1'000'000 / frequency;
}

int64_t native::UnixTimeMs()
{
    constexpr int64_t kMsFrom1601To1970 = 11'644'473'600'000;
    constexpr int64_t kUnitsPerMs = 10'000;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return (int64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime) / kUnitsPerMs - kMsFrom1601To1970;
}

void native::Sleep(int milliseconds)
{
    ::Sleep(DWORD(milliseconds));
}

std::tm ToLocalTime(int64_t unixSeconds)
{
    // The C runtime keeps this result for each thread.
    const __time64_t seconds = unixSeconds;
    const std::tm* fields = _localtime64(&seconds);
    // A time that the runtime cannot convert gives null, and so fields that are all zero.
    return fields ? *fields : std::tm{};
}

// Taken by value because _mktime64 normalises the fields in place. It returns -1 for a time that
// it cannot represent.
int64_t FromLocalTime(std::tm fields)
{
    return _mktime64(&fields);
}

FineTimerResolution::FineTimerResolution()
{
    timeBeginPeriod(1);
}

FineTimerResolution::~FineTimerResolution()
{
    timeEndPeriod(1);
}

} // namespace os
