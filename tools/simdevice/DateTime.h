#pragma once

#include <compare>
#include <cstdint>

namespace sim {

// A reading of the device's wall clock, which knows no time zone.
struct DateTime {
    int year = 2024;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    static DateTime Now();
    static DateTime FromSeconds(int64_t seconds);
    static DateTime Unpack(uint32_t packed);

    int64_t Seconds() const;
    uint32_t Packed() const;
    DateTime Plus(int64_t seconds) const { return FromSeconds(Seconds() + seconds); }

    auto operator<=>(const DateTime&) const = default;
};

// A zone with European summer time: an hour ahead of its standard time from 01:00 UTC on the last Sunday of March to
// 01:00 UTC on the last Sunday of October.
struct Zone {
    int standardMinutes = 60; // ahead of UTC

    DateTime ToLocal(DateTime utc) const;
    // A time of the repeated hour is read as its second pass, one of the skipped hour as standard time.
    DateTime ToUtc(DateTime local) const;
};

} // namespace sim
