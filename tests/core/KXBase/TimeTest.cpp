#include "kxbase/KXResult.h"
#include "kxbase/KXString.h"
#include "kxbase/KXTime.h"

#include <gtest/gtest.h>

namespace {

TEST(Time, PacksFormatsAndParses)
{
    CKXTime time = CKXTime::FromPacked(0x60CAE1C9, 7);
    CKXString text;
    time.Format(text);
    time.FormatISO(text);
    CKXTime::FromFields(2024, 3, 5, 14, 7, 9).FormatISO(text);
    EXPECT_EQ(text.View(), "2024/03/05 14:07:09"
                           "20240305T140709.007Z"
                           "20240305T140709Z");

    ASSERT_EQ(time.ParseISO("20240305T140709Z"), kOk);
    EXPECT_EQ(time, CKXTime::FromPacked(0x60CAE1C9));
    EXPECT_EQ(time.ParseISO("2024-03-05"), kBadArgument);
    ASSERT_EQ(time.ParseISO("20241705T140709.250Z"), kOk);
    EXPECT_EQ(time, CKXTime::FromFields(2024, 1, 5, 14, 7, 9, 250));

    const KXEpochTime epoch{1709647629, 7999};
    time.SetFromEpoch(&epoch);
    EXPECT_EQ(time, CKXTime::FromPacked(0x60CAE1C9, 7));
}

TEST(Time, RefusesBadDatesAndClampsBadTimes)
{
    CKXTime time = CKXTime::FromFields(2024, 3, 5);
    EXPECT_FALSE(time.SetYear(1999) || time.SetYear(2064) || time.SetMonth(13) || time.SetDay(0));
    EXPECT_TRUE(time.SetYear(2063) && time.SetHour(30) && time.SetMinute(60) && time.SetSecond(99));
    EXPECT_EQ(time, CKXTime::FromFields(2063, 3, 5, 23, 59, 59));
}

TEST(Time, ComparesDownToALevel)
{
    const uint32_t ten = CKXTime::FromFields(2024, 3, 5, 10).GetPacked();
    const uint32_t eleven = CKXTime::FromFields(2024, 3, 5, 11).GetPacked();
    EXPECT_EQ(CKXTime::Compare(ten, eleven, CKXTime::kDay), 0);
    EXPECT_EQ(CKXTime::Compare(ten, eleven, CKXTime::kHour), -1);
    EXPECT_GT(CKXTime::FromFields(2040, 1, 1), CKXTime::FromPacked(ten));
    EXPECT_GT(CKXTime::FromPacked(ten, 1), CKXTime::FromPacked(ten));
}

TEST(Timeout, ExpiresOnlyWhenArmed)
{
    CKXTimeout unarmed;
    CKXTimeout hour(3'600'000);
    EXPECT_FALSE(hour.IsExpired());
    os::AdvanceClock(3'600'000);
    EXPECT_FALSE(unarmed.IsExpired());
    EXPECT_TRUE(hour.IsExpired());
    EXPECT_TRUE(hour.IsExpired(true));
    EXPECT_FALSE(hour.IsExpired());
}

} // namespace
