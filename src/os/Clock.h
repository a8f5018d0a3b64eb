// The one clock. Tests move it forward, and every timed wait of this folder follows it.
#pragma once

#include <cstdint>
#include <ctime>

namespace os {

// As a time to wait: without limit.
inline constexpr int kInfinite = -1;

// Monotonic, from an arbitrary start, and never 0.
uint64_t TickUs();
inline uint64_t TickMs()
{
    return TickUs() / 1000;
}

// Milliseconds since 1970, UTC.
int64_t UnixTimeMs();

std::tm ToLocalTime(int64_t unixSeconds);
// Seconds since 1970 of local fields. With tm_isdst 0 they are read as standard time, with -1 as the zone has it.
int64_t FromLocalTime(std::tm fields);

void Sleep(int milliseconds);

// For tests: the ticks and the date jump ahead, and waits whose time is thereby up end within 100 ms.
void AdvanceClock(int64_t milliseconds);

// For tests: while one exists, the ticks and the date move only by AdvanceClock, so that a test that plays time out
// step by step is not moved on by a busy machine's pauses. Once it ends, the clock runs on from the real time.
class StillClock {
public:
    StillClock();
    ~StillClock();
    StillClock(const StillClock&) = delete;
    StillClock& operator=(const StillClock&) = delete;
};

// While one exists, short waits are exact to a millisecond and not to the system's 16.
class FineTimerResolution {
public:
    FineTimerResolution();
    ~FineTimerResolution();
    FineTimerResolution(const FineTimerResolution&) = delete;
    FineTimerResolution& operator=(const FineTimerResolution&) = delete;
};

} // namespace os
