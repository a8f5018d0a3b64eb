/*
 * Checks time arithmetic and conversion while the process runs in a zone with summer time. The
 * fixture sets the zone before each test and removes it afterwards, so the tests share that
 * setting and nothing else.
 */
#include "kxbase/KXTime.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SummerTime : public testing::Test {
    void SetUp() override
    {
        // In POSIX notation CET-1 means one hour ahead of UTC. Summer time runs from the last
        // Sunday in March to the last Sunday in October.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        // The C library takes up a changed TZ when tzset is called.
        tzset();
    }

    void TearDown() override
    {
        unsetenv("TZ");
        tzset();
    }
};

TEST_F(SummerTime, LeavesCalendarArithmeticAlone)
{
    // The last two rows add 24 hours across the nights of 31 March and 27 October 2024, when the
    // local clock changes; the hour must stay 12.
    const struct {
        const char* from;
        uint32_t milliseconds;
        const char* to;
    } cases[] = {
        {"20240701T100000.700Z", 500, "20240701T100001.200Z"}, {"20240701T235959.700Z", 500, "20240702T000000.200Z"},
        {"20240228T235959Z", 1000, "20240229T000000Z"},        {"20230228T235959Z", 1000, "20230301T000000Z"},
        {"20241231T235959.999Z", 1, "20250101T000000Z"},       {"20240330T120000Z", 86'400'000, "20240331T120000Z"},
        {"20241026T120000Z", 86'400'000, "20241027T120000Z"},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.from);
        CKXTime from;
        CKXTime to;
        from.ParseISO(step.from);
        to.ParseISO(step.to);
        CKXTime moved = from;
        moved.AddMilliseconds(step.milliseconds);
        EXPECT_EQ(moved, to);
        EXPECT_EQ(CKXTime::DiffMilliseconds(to, from), step.milliseconds);
        moved.SubMilliseconds(step.milliseconds);
        EXPECT_EQ(moved, from);
    }
}

TEST_F(SummerTime, IsIgnoredInSecondsForTheWire)
{
    // 2024-07-01 11:00:00 UTC: one hour off, not two.
    EXPECT_EQ(CKXTime::FromFields(2024, 7, 1, 12).ToTimeT(), 1719831600);
}

TEST_F(SummerTime, ANewTimeIsUtc)
{
    const CKXTime utc;
    // UTC is read first, so time that passes between the two readings adds to the difference. It
    // cannot pull a full 3600 seconds down to 3599, which the division would turn into 0.
    const int64_t hoursAhead = CKXTime::NowLocal().DiffSeconds(utc) / 3600;
    EXPECT_TRUE(hoursAhead == 1 || hoursAhead == 2);
}

} // namespace
