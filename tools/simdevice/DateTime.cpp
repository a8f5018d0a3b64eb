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

constexpr int64_t kSecondsPerHour = 3600;
constexpr int kSummerChangeHourUtc = 1;

// Of March and October, which both have 31 days.
int64_t LastSundayAtChange(int year, int month)
{
    const int64_t lastDay = DateTime{year, month, 31, kSummerChangeHourUtc}.Seconds();
    const std::time_t value = lastDay;
    std::tm time{};
    gmtime_r(&value, &time);
    return lastDay - int64_t{time.tm_wday} * 24 * kSecondsPerHour;
}

bool IsSummer(int64_t utc)
{
    const int year = DateTime::FromSeconds(utc).year;
    return utc >= LastSundayAtChange(year, 3) && utc < LastSundayAtChange(year, 10);
}

} // namespace

DateTime Zone::ToLocal(DateTime utc) const
{
    const int64_t seconds = utc.Seconds();
    return DateTime::FromSeconds(seconds + standardMinutes * 60 + (IsSummer(seconds) ? kSecondsPerHour : 0));
}

DateTime Zone::ToUtc(DateTime local) const
{
    const int64_t standard = local.Seconds() - standardMinutes * 60;
    const int64_t summer = standard - kSecondsPerHour;
    return DateTime::FromSeconds(!IsSummer(standard) || !IsSummer(summer) ? standard : summer);
}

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
