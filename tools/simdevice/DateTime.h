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

} // namespace sim
