#include "simdevice/DateTime.h"

#include <ctime>

namespace sim {
namespace {

constexpr int kTmBaseYear = 1900;
constexpr int kPackedBaseYear = 2000;

DateTime FromTm(const std::tm& time)
{
    return {time.tm_year + kTmBaseYear, time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec};
}

} // namespace

DateTime DateTime::Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm time{};
    localtime_r(&now, &time);
    return FromTm(time);
}

DateTime DateTime::FromSeconds(int64_t seconds)
{
    const std::time_t value = seconds;
    std::tm time{};
    gmtime_r(&value, &time);
    return FromTm(time);
}

DateTime DateTime::Unpack(uint32_t packed)
{
    const auto field = [&](int shift, int bits) { return static_cast<int>(packed >> shift & ((1u << bits) - 1)); };
    return {kPackedBaseYear + field(26, 6), field(22, 4), field(17, 5), field(12, 5), field(6, 6), field(0, 6)};
}

int64_t DateTime::Seconds() const
{
    std::tm time{.tm_sec = second,
                 .tm_min = minute,
                 .tm_hour = hour,
                 .tm_mday = day,
                 .tm_mon = month - 1,
                 .tm_year = year - kTmBaseYear};
    return timegm(&time);
}

uint32_t DateTime::Packed() const
{
    return static_cast<uint32_t>(year - kPackedBaseYear) << 26 | month << 22 | day << 17 | hour << 12 | minute << 6 |
           second;
}

} // namespace sim
