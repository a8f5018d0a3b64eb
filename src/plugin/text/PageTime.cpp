#include "plugin/text/PageTime.h"

namespace {

constexpr int kTmFirstYear = 1900;

} // namespace

CKXTime TimeFromPage(int32_t seconds, CKXTime base)
{
    const std::tm fields = os::ToLocalTime(seconds);
    base.SetYear(fields.tm_year + kTmFirstYear);
    base.SetMonth(fields.tm_mon + 1);
    base.SetDay(fields.tm_mday);
    base.SetHour(fields.tm_hour);
    base.SetMinute(fields.tm_min);
    base.SetSecond(fields.tm_sec);
    return base;
}

int32_t TimeForPage(const CKXTime& time)
{
    std::tm fields = time.ToTm();
    fields.tm_isdst = -1;
    return int32_t(os::FromLocalTime(fields));
}
