#pragma once

#include "kxbase/KXObject.h"
#include "os/Clock.h"

#include <compare>
#include <cstdint>
#include <ctime>

class CKXString;

inline uint64_t KX_GetTickUs()
{
    return os::TickUs();
}

inline uint64_t KX_GetTickMs()
{
    return os::TickMs();
}

struct KXEpochTime {
    int32_t seconds = 0;
    int32_t microseconds = 0;
};

// A date and time from 2000 to 2063, in no particular zone. The packed word is a wire and file format: from the
// lowest bit up, second (6 bits), minute (6), hour (5), day (5), month (4), year - 2000 (6). A word of 0 is "unset".
class CKXTime : public CKXObject {
public:
    // How far Compare looks.
    enum Level { kYear, kMonth, kDay, kHour, kMinute, kSecond };

    // The current UTC time. For an unset time use FromPacked(0).
    CKXTime() { SetNow(); }
    CKXTime(const uint32_t* packed, int milliseconds) { SetPacked(packed, milliseconds); }

    static CKXTime FromPacked(uint32_t packed, int milliseconds = 0) { return {&packed, milliseconds}; }
    // Each field is masked into its bits, unchecked.
    static CKXTime FromFields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int milliseconds = 0);
    static CKXTime NowLocal();
    // The inverse of ToCalendarMs.
    static CKXTime FromCalendarMs(int64_t milliseconds);

    void Clear();
    void SetNow();
    void SetNowLocal();
    // As UTC. Here and in SetPacked, null means now.
    bool SetFromEpoch(const KXEpochTime* time);
    bool SetPacked(const uint32_t* packed, int milliseconds);
    void FromTm(const std::tm& fields);

    uint32_t GetPacked() const { return m_packed; }
    bool IsSet() const { return m_packed != 0; }
    std::tm ToTm() const;
    // Seconds since 1970, the fields read as local standard time, which is what devices expect on the wire.
    int64_t ToTimeT() const;
    // Milliseconds since 1970, the fields read as UTC: for arithmetic that no zone disturbs.
    int64_t ToCalendarMs() const;

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetMilliseconds() const { return m_milliseconds; }

    // A date field out of range is refused, a time field is clamped.
    bool SetYear(int year);
    bool SetMonth(int month);
    bool SetDay(int day);
    bool SetHour(int hour);
    bool SetMinute(int minute);
    bool SetSecond(int second);

    void AddMilliseconds(uint32_t count);
    void SubMilliseconds(uint32_t count);

    // -1, 0 or 1.
    static int Compare(uint32_t packedA, uint32_t packedB, int level = kSecond);
    int CompareTo(const CKXTime& other) const;
    bool operator==(const CKXTime& other) const { return CompareTo(other) == 0; }
    std::strong_ordering operator<=>(const CKXTime& other) const { return CompareTo(other) <=> 0; }

    // This minus the other; the first minus the second.
    int64_t DiffSeconds(const CKXTime& other) const;
    static int64_t DiffMilliseconds(const CKXTime& first, const CKXTime& second);

    // Appends "2024/03/05 14:07:09" and returns its length.
    int Format(CKXString& text) const;
    // Appends "20240305T140709Z", or "20240305T140709.007Z" with milliseconds.
    int FormatISO(CKXString& text) const;
    // kBadArgument for any other form than those two.
    int ParseISO(const char* text);
    void Dump() const;

private:
    void SetCalendarMs(int64_t milliseconds);
    void Shift(int64_t milliseconds);

    uint32_t m_packed = 0;
    int m_milliseconds = 0;
};

// A time-out that is armed by a duration other than 0.
class CKXTimeout : public CKXObject {
public:
    CKXTimeout() = default;
    explicit CKXTimeout(uint32_t milliseconds) { Set(milliseconds); }

    uint32_t Set(uint32_t milliseconds);
    bool IsExpired(bool restart = false);
    void Restart();
    uint32_t GetDuration() const { return m_duration; }

private:
    uint64_t m_start = 0;
    uint32_t m_duration = 0;
};
