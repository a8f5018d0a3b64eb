#include "kxbase/KXTime.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXResult.h"
#include "kxbase/KXString.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

namespace chrono = std::chrono;

struct Field {
    int shift;
    int bits;

    constexpr uint32_t Mask() const { return (uint32_t(1) << bits) - 1; }
    constexpr int Read(uint32_t packed) const { return int(packed >> shift & Mask()); }
    constexpr uint32_t Pack(int value) const { return (uint32_t(value) & Mask()) << shift; }
    constexpr void Write(uint32_t& packed, int value) const { packed = (packed & ~(Mask() << shift)) | Pack(value); }
};

// In the order of CKXTime::Level.
constexpr Field kFields[] = {{26, 6}, {22, 4}, {17, 5}, {12, 5}, {6, 6}, {0, 6}};

constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2063;
constexpr int kTmFirstYear = 1900;

bool SetInRange(uint32_t& packed, CKXTime::Level field, int value, int lowest, int highest)
{
    if (value < lowest || value > highest)
        return false;
    kFields[field].Write(packed, value);
    return true;
}

// A negative value counts as a large one.
bool SetClamped(uint32_t& packed, CKXTime::Level field, int value, unsigned highest)
{
    kFields[field].Write(packed, int(std::min(unsigned(value), highest)));
    return true;
}

template <class T>
int Sign(T a, T b)
{
    return (a > b) - (a < b);
}

} // namespace

CKXTime CKXTime::FromFields(int year, int month, int day, int hour, int minute, int second, int milliseconds)
{
    return FromPacked(kFields[kYear].Pack(int(unsigned(year) - kFirstYear)) | kFields[kMonth].Pack(month) |
                          kFields[kDay].Pack(day) | kFields[kHour].Pack(hour) | kFields[kMinute].Pack(minute) |
                          kFields[kSecond].Pack(second),
                      milliseconds);
}

CKXTime CKXTime::NowLocal()
{
    CKXTime time = FromPacked(0);
    time.SetNowLocal();
    return time;
}

void CKXTime::Clear()
{
    m_packed = 0;
    m_milliseconds = 0;
}

void CKXTime::SetNow()
{
    SetCalendarMs(os::UnixTimeMs());
}

void CKXTime::SetNowLocal()
{
    const int64_t now = os::UnixTimeMs();
    FromTm(os::ToLocalTime(now / 1000));
    m_milliseconds = int(now % 1000);
}

bool CKXTime::SetFromEpoch(const KXEpochTime* time)
{
    SetCalendarMs(time ? int64_t(time->seconds) * 1000 + time->microseconds / 1000 : os::UnixTimeMs());
    return true;
}

bool CKXTime::SetPacked(const uint32_t* packed, int milliseconds)
{
    if (!packed) {
        SetNow();
        return true;
    }
    m_packed = *packed;
    m_milliseconds = (milliseconds & 1023) % 1000;
    return true;
}

void CKXTime::FromTm(const std::tm& fields)
{
    *this = FromFields(fields.tm_year + kTmFirstYear, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min,
                       fields.tm_sec);
}

std::tm CKXTime::ToTm() const
{
    std::tm fields{};
    fields.tm_year = GetYear() - kTmFirstYear;
    fields.tm_mon = GetMonth() - 1;
    fields.tm_mday = GetDay();
    fields.tm_hour = GetHour();
    fields.tm_min = GetMinute();
    fields.tm_sec = GetSecond();
    return fields;
}

int64_t CKXTime::ToTimeT() const
{
    return os::FromLocalTime(ToTm());
}

// Fields out of range carry into their neighbours, as they do in ToTimeT.
int64_t CKXTime::ToCalendarMs() const
{
    const chrono::year_month month = chrono::year(GetYear()) / chrono::January + chrono::months(GetMonth() - 1);
    const chrono::sys_days day = chrono::sys_days(month / 1) + chrono::days(GetDay() - 1);
    return (day.time_since_epoch() + chrono::milliseconds(m_milliseconds) + chrono::hours(GetHour()) +
            chrono::minutes(GetMinute()) + chrono::seconds(GetSecond()))
        .count();
}

CKXTime CKXTime::FromCalendarMs(int64_t milliseconds)
{
    CKXTime time = FromPacked(0);
    time.SetCalendarMs(milliseconds);
    return time;
}

void CKXTime::SetCalendarMs(int64_t milliseconds)
{
    const chrono::sys_time<chrono::milliseconds> moment{chrono::milliseconds(milliseconds)};
    const chrono::sys_days day = chrono::floor<chrono::days>(moment);
    const chrono::year_month_day date(day);
    const chrono::hh_mm_ss time(moment - day);
    *this =
        FromFields(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())), int(time.hours().count()),
                   int(time.minutes().count()), int(time.seconds().count()), int(time.subseconds().count()));
}

int CKXTime::GetYear() const
{
    return kFirstYear + kFields[kYear].Read(m_packed);
}

int CKXTime::GetMonth() const
{
    return kFields[kMonth].Read(m_packed);
}

int CKXTime::GetDay() const
{
    return kFields[kDay].Read(m_packed);
}

int CKXTime::GetHour() const
{
    return kFields[kHour].Read(m_packed);
}

int CKXTime::GetMinute() const
{
    return kFields[kMinute].Read(m_packed);
}

int CKXTime::GetSecond() const
{
    return kFields[kSecond].Read(m_packed);
}

bool CKXTime::SetYear(int year)
{
    return year >= kFirstYear && SetInRange(m_packed, kYear, year - kFirstYear, 0, kLastYear - kFirstYear);
}

bool CKXTime::SetMonth(int month)
{
    return SetInRange(m_packed, kMonth, month, 1, 12);
}

bool CKXTime::SetDay(int day)
{
    return SetInRange(m_packed, kDay, day, 1, 31);
}

bool CKXTime::SetHour(int hour)
{
    return SetClamped(m_packed, kHour, hour, 23);
}

bool CKXTime::SetMinute(int minute)
{
    return SetClamped(m_packed, kMinute, minute, 59);
}

bool CKXTime::SetSecond(int second)
{
    return SetClamped(m_packed, kSecond, second, 59);
}

void CKXTime::AddMilliseconds(uint32_t count)
{
    Shift(count);
}

void CKXTime::SubMilliseconds(uint32_t count)
{
    Shift(-int64_t(count));
}

// Within the day the date is left as it is, even an unset one.
void CKXTime::Shift(int64_t milliseconds)
{
    constexpr int64_t kDayMs = 24 * 60 * 60 * 1000;
    const uint32_t timeMask = (uint32_t(1) << kFields[kDay].shift) - 1;
    const uint32_t date = m_packed & ~timeMask;
    const int64_t ofDay = ((GetHour() * 60 + GetMinute()) * 60 + GetSecond()) * 1000 + m_milliseconds + milliseconds;
    SetCalendarMs(ToCalendarMs() + milliseconds);
    if (ofDay >= 0 && ofDay < kDayMs)
        m_packed = date | (m_packed & timeMask);
}

int CKXTime::Compare(uint32_t packedA, uint32_t packedB, int level)
{
    const int shift = kFields[std::clamp<int>(level, kYear, kSecond)].shift;
    return Sign(packedA >> shift, packedB >> shift);
}

int CKXTime::CompareTo(const CKXTime& other) const
{
    const int bySecond = Compare(m_packed, other.m_packed);
    return bySecond != 0 ? bySecond : Sign(m_milliseconds, other.m_milliseconds);
}

int64_t CKXTime::DiffSeconds(const CKXTime& other) const
{
    return ToCalendarMs() / 1000 - other.ToCalendarMs() / 1000;
}

int64_t CKXTime::DiffMilliseconds(const CKXTime& first, const CKXTime& second)
{
    return first.ToCalendarMs() - second.ToCalendarMs();
}

int CKXTime::Format(CKXString& text) const
{
    return text.AppendFormat("%04d/%02d/%02d %02d:%02d:%02d", GetYear(), GetMonth(), GetDay(), GetHour(), GetMinute(),
                             GetSecond());
}

int CKXTime::FormatISO(CKXString& text) const
{
    const std::string fraction = m_milliseconds != 0 ? KX_Format(".%03d", m_milliseconds) : "";
    const int result = text.AppendFormat("%04d%02d%02dT%02d%02d%02d%sZ", GetYear(), GetMonth(), GetDay(), GetHour(),
                                         GetMinute(), GetSecond(), fraction.c_str());
    return std::min<int>(result, kOk);
}

int CKXTime::ParseISO(const char* text)
{
    constexpr int kFieldsWithoutMilliseconds = 6;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
    if (!text || std::sscanf(text, "%04d%02d%02dT%02d%02d%02d.%03dZ", &year, &month, &day, &hour, &minute, &second,
                             &milliseconds) < kFieldsWithoutMilliseconds)
        return kBadArgument;
    *this = FromFields(year, month, day, hour, minute, second, milliseconds);
    return kOk;
}

void CKXTime::Dump() const
{
    KX_Log("CKXTime::%s--->%04d/%02d/%02d %02d:%02d:%02d.%03d\n", "CKXTime::Dump", GetYear(), GetMonth(), GetDay(),
           GetHour(), GetMinute(), GetSecond(), m_milliseconds);
}

uint32_t CKXTimeout::Set(uint32_t milliseconds)
{
    m_duration = milliseconds;
    Restart();
    return m_duration;
}

bool CKXTimeout::IsExpired(bool restart)
{
    if (m_duration == 0 || KX_GetTickMs() < m_start + m_duration)
        return false;
    if (restart)
        Restart();
    return true;
}

void CKXTimeout::Restart()
{
    if (m_duration != 0)
        m_start = KX_GetTickMs();
}
