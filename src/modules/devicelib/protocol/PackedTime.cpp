#include "devicelib/protocol/PackedTime.h"

#include <chrono>

namespace GX_LIB {

namespace chrono = std::chrono;

DvrPackedTime PackTime(const SdkDateTime& time)
{
    const auto field = [](int32_t value, int width, int shift) {
        return (uint32_t(value) & ((1u << width) - 1)) << shift;
    };
    return field(time.year % 100, 6, 26) | field(time.month, 4, 22) | field(time.day, 5, 17) | field(time.hour, 5, 12) |
           field(time.minute, 6, 6) | field(time.second, 6, 0);
}

SdkDateTime UnpackTime(DvrPackedTime packed)
{
    const auto field = [packed](int width, int shift) { return int32_t((packed >> shift) & ((1u << width) - 1)); };
    return {2000 + field(6, 26), field(4, 22), field(5, 17), field(5, 12), field(6, 6), field(6, 0)};
}

int64_t ToSeconds(const SdkDateTime& time)
{
    const auto month = chrono::year(time.year) / chrono::January + chrono::months(int64_t(time.month) - 1);
    const int64_t days = int64_t(chrono::sys_days(month / 1).time_since_epoch().count()) + time.day - 1;
    return ((days * 24 + time.hour) * 60 + time.minute) * 60 + time.second;
}

SdkDateTime FromSeconds(int64_t seconds)
{
    const chrono::sys_seconds instant{chrono::seconds(seconds)};
    const auto midnight = chrono::floor<chrono::days>(instant);
    const chrono::year_month_day date(midnight);
    const auto ofDay = int32_t((instant - midnight).count());
    return {
        int(date.year()), int32_t(unsigned(date.month())), int32_t(unsigned(date.day())), ofDay / 3600, ofDay / 60 % 60,
        ofDay % 60};
}

} // namespace GX_LIB
