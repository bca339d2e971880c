/*
 * Checks a calendar value that carries a UTC flag: its text forms, its conversion to and from Unix
 * seconds, comparison and zone offsets. Offsets are tested by two routes, one from a Windows-style
 * rule record passed in and one from the process's local zone, which a scoped helper sets. Both
 * routes are given the same instants around the changes of 2024 and must agree.
 */
#include "shared/system/TDate.h"

#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {

std::string Text(const TString &text) { return text.ToStdString(); }

// Central Europe as Windows describes it: standard time UTC+1, daylight saving from the last Sunday
// of March 02:00 standard time to the last Sunday of October 03:00 daylight time.
TTimeZoneInformation CentralEurope() {
    TTimeZoneInformation zone;
    // A bias is the minutes added to local time to reach UTC, so zones east of it are negative.
    // Standard time is 60 minutes, or 3600 seconds; the daylight bias adds another 60, giving
    // 7200.
    zone.mBias = -60;
    zone.mDaylightBias = -60;
    // The fields are year, month, weekday with Sunday as 0, week of the month, hour, minute and
    // second. Year 0 makes the rule recur each year, and week 5 means the last such weekday.
    zone.mDaylightDate = {0, 3, 0, 5, 2, 0, 0};
    zone.mStandardDate = {0, 10, 0, 5, 3, 0, 0};
    return zone;
}

} // namespace

TEST(TDate, DefaultIsTheStartOf1970InUtc) {
    const TDate date;
    EXPECT_EQ(Text(date.Format(2)), "1970-01-01");
    EXPECT_EQ(Text(date.Format(3)), "000000");
    EXPECT_EQ(date.ToUnixSeconds(), 0);
    EXPECT_TRUE(date.IsUtc());
}

TEST(TDate, FormatKinds) {
    const TDate utc(2024, 5, 14, 14, 5, 9, true);
    const TDate local(2024, 5, 14, 14, 5, 9, false);
    EXPECT_EQ(Text(utc.Format(0)), "14:05:09");
    EXPECT_EQ(Text(utc.Format(2)), "2024-05-14");
    EXPECT_EQ(Text(utc.Format(3)), "140509");
    EXPECT_EQ(Text(utc.Format(4)), "2024-05-14T14:05:09Z");
    EXPECT_EQ(Text(local.Format(4)), "2024-05-14T14:05:09");
    EXPECT_EQ(Text(utc.Format(5)), "20240514T140509Z");
    EXPECT_EQ(Text(local.Format(5)), "20240514T140509");
    // The plain date appears because this day is neither today nor yesterday; those two get words
    // instead.
    EXPECT_EQ(Text(utc.Format(6)), "14.05.2024, 14:05");
    // Kinds just outside 0 to 6 give empty text.
    EXPECT_EQ(Text(utc.Format(7)), "");
    EXPECT_EQ(Text(utc.Format(-1)), "");
    EXPECT_EQ(Text(utc.FormatFileStamp()), "2024_05_14__14_05_09");
    ScopedTimeZone zone("Etc/GMT-2"); // two hours east of UTC
    // Kind 1 converts a UTC value to the local zone first, so 14:05:09 becomes 16:05:09.
    EXPECT_EQ(Text(utc.Format(1)), "Tue May 14 16:05:09 2024");
}

TEST(TDate, FriendlyFormNamesTodayAndYesterday) {
    const TDate now = TDate::Now(true);
    // A result of 0 from rfind with start position 0 means the text begins with the prefix; the
    // time after it varies.
    EXPECT_EQ(Text(now.Format(6)).rfind("Today, ", 0), 0u);
    EXPECT_EQ(Text(now.PreviousDay().Format(6)).rfind("Yesterday, ", 0), 0u);
    const TDate localNow = TDate::Now(false);
    EXPECT_FALSE(localNow.IsUtc());
    EXPECT_EQ(Text(localNow.Format(4)).back() != 'Z', true);
    EXPECT_EQ(Text(localNow.Format(6)).rfind("Today, ", 0), 0u);
    EXPECT_EQ(Text(now.Format(4)).back(), 'Z');
}

TEST(TDate, UnixSecondsAre64Bit) {
    const TDate late(2040, 2, 29, 23, 59, 59, true);
    // This value is above 2147483647, the largest signed 32-bit number, so a narrower count would
    // wrap.
    EXPECT_EQ(late.ToUnixSeconds(), 2214172799);
    EXPECT_EQ(Text(TDate::FromUnixSeconds(2214172799).Format(4)), "2040-02-29T23:59:59Z");
    EXPECT_EQ(Text(TDate::FromUnixSeconds(-1).Format(4)), "1969-12-31T23:59:59Z");
    // Adding seconds carries through minute, day, month and year, and the result stays a local
    // value, without a Z.
    EXPECT_EQ(Text(TDate(2024, 12, 31, 23, 59, 0, false).AddSeconds(60).Format(4)), "2025-01-01T00:00:00");
    EXPECT_EQ(TDate::Today(true).Hour(), 0);
}

TEST(TDate, EqualityAndOrder) {
    const TDate a(2024, 1, 1, 0, 0, 0, true);
    const TDate sameSecondsOtherFlag(2024, 1, 1, 0, 0, 0, false);
    // One field below its range makes the whole value invalid. Invalid values equal each other
    // even when their fields differ, but not a valid one.
    const TDate invalid1(-1, 1, 1, 0, 0, 0, true);
    const TDate invalid2(2024, 1, 1, -5, 0, 0, true);
    EXPECT_TRUE(a == sameSecondsOtherFlag);
    EXPECT_TRUE(invalid1 == invalid2);
    EXPECT_FALSE(a == invalid2);
    EXPECT_TRUE(a < a.AddSeconds(1));
    EXPECT_TRUE(a >= a);
}

TEST(TDate, CalendarFunctions) {
    // 1500 is a leap year here although 100 divides it and 400 does not, as in the Julian
    // calendar; 1700 already follows the Gregorian rule.
    for (const auto &[year, leap] : std::vector<std::pair<int, bool>>{
             {1500, true}, {1700, false}, {2000, true}, {2100, false}, {2024, true}, {2023, false}}) {
        EXPECT_EQ(SIsLeapYear(year), leap) << year;
    }
    // January and February 2024 have 31 + 29 = 60 days, so March starts on day 61, counted from 1.
    // Month 13 gives -1.
    EXPECT_EQ(SDayOfYearOfMonthStart(2024, 3), 61);
    EXPECT_EQ(SDayOfYearOfMonthStart(2023, 3), 60);
    EXPECT_EQ(SDayOfYearOfMonthStart(2023, 13), -1);
    EXPECT_EQ(SDaysInMonth(2024, 2), 29);
    EXPECT_EQ(SDaysInMonth(1900, 2), 28);
    // 1900-01-01 Monday, 1901-01-01 Tuesday, 2000-01-01 Saturday, 2024-01-01 Monday, 2100-01-01 Friday.
    EXPECT_EQ(SWeekdayOfJanuary1(1900), 0);
    EXPECT_EQ(SWeekdayOfJanuary1(1901), 1);
    EXPECT_EQ(SWeekdayOfJanuary1(2000), 5);
    EXPECT_EQ(SWeekdayOfJanuary1(2024), 0);
    EXPECT_EQ(SWeekdayOfJanuary1(2100), 4);
    // These functions count from Monday as 0, so Friday is 4, unlike the transition rules, which
    // count from Sunday.
    EXPECT_EQ(SWeekdayOfMonthStart(2024, 3), 4); // 2024-03-01 was a Friday
}

TEST(TDate, TransitionRuleFindsTheNthWeekday) {
    // February 2024 has Sundays on the 4th, 11th, 18th and 25th; with no fifth one the rule falls
    // back to the 25th.
    EXPECT_EQ(STransitionOfYear({0, 2, 0, 5, 2, 0, 0}, 2024).Day(), 25); // fifth Sunday: the last
    EXPECT_EQ(STransitionOfYear({0, 3, 0, 5, 2, 0, 0}, 2024).Day(), 31);
    EXPECT_EQ(STransitionOfYear({0, 10, 0, 5, 3, 0, 0}, 2024).Day(), 27);
    EXPECT_EQ(STransitionOfYear({0, 3, 0, 2, 2, 0, 0}, 2024).Day(), 10); // second Sunday of March
    // A nonzero year turns the fourth field into a plain day of the month, so 7 means 7 April and
    // not a seventh week.
    EXPECT_EQ(STransitionOfYear({2024, 4, 0, 7, 1, 0, 0}, 2024).Day(), 7);
}

TEST(TDate, OffsetUnderWindowsRules) {
    const TTimeZoneInformation zone = CentralEurope();
    struct Case {
        TDate value;
        std::int32_t offset;
    };
    // Both changes fall at 01:00 UTC: 02:00 at UTC+1 in spring and 03:00 at UTC+2 in autumn. The
    // cases one second before and exactly on that instant pin the boundary.
    const Case cases[] = {
        {{2024, 3, 31, 0, 59, 59, true}, 3600},
        {{2024, 3, 31, 1, 0, 0, true}, 7200},
        {{2024, 7, 1, 12, 0, 0, false}, 7200},
        {{2024, 10, 27, 0, 59, 59, true}, 7200},
        // The hour after the autumn change is standard time again.
        {{2024, 10, 27, 1, 0, 0, true}, 3600},
        {{2024, 10, 27, 1, 30, 0, true}, 3600},
        {{2024, 12, 1, 12, 0, 0, true}, 3600},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SUtcOffsetSeconds(c.value, zone), c.offset) << c.value.Format(4).ToStdString();
    }
    TTimeZoneInformation noDaylight = zone;
    // With this flag the transition dates are ignored, so even July gets the standard 3600; an
    // invalid record below gives 0.
    noDaylight.mUnknown = true;
    EXPECT_EQ(SUtcOffsetSeconds(TDate(2024, 7, 1, 0, 0, 0, true), noDaylight), 3600);
    TTimeZoneInformation failed;
    failed.mValid = false;
    EXPECT_EQ(SUtcOffsetSeconds(TDate(2024, 7, 1, 0, 0, 0, true), failed), 0);
}

TEST(TDate, SouthernZoneUnderWindowsRules) {
    // Sydney: UTC+10, daylight from the first Sunday of October 02:00 to the first Sunday of April 03:00.
    TTimeZoneInformation zone;
    zone.mBias = -600;
    zone.mDaylightBias = -60;
    // Daylight time starts later in the year than it ends, so it covers the months outside April
    // to October: January and December get 36000 + 3600 = 39600.
    zone.mDaylightDate = {0, 10, 0, 1, 2, 0, 0};
    zone.mStandardDate = {0, 4, 0, 1, 3, 0, 0};
    EXPECT_EQ(SUtcOffsetSeconds(TDate(2024, 1, 15, 0, 0, 0, true), zone), 39600);
    EXPECT_EQ(SUtcOffsetSeconds(TDate(2024, 6, 15, 0, 0, 0, true), zone), 36000);
    EXPECT_EQ(SUtcOffsetSeconds(TDate(2024, 12, 15, 0, 0, 0, false), zone), 39600);
}

TEST(TDate, OffsetOfTheLocalZone) {
    ScopedTimeZone berlin("Europe/Berlin");
    EXPECT_EQ(TDate(2024, 3, 31, 0, 59, 59, true).UtcOffsetSeconds(), 3600);
    EXPECT_EQ(TDate(2024, 3, 31, 1, 0, 0, true).UtcOffsetSeconds(), 7200);
    EXPECT_EQ(TDate(2024, 7, 1, 12, 0, 0, false).UtcOffsetSeconds(), 7200);
    EXPECT_EQ(TDate(2024, 10, 27, 0, 59, 59, true).UtcOffsetSeconds(), 7200);
    EXPECT_EQ(TDate(2024, 10, 27, 1, 0, 0, true).UtcOffsetSeconds(), 3600);
    EXPECT_EQ(Text(TDate(2024, 5, 14, 12, 5, 9, true).ToLocalTime().Format(4)), "2024-05-14T14:05:09");
    ScopedTimeZone utc("UTC");
    EXPECT_EQ(TDate(2024, 7, 1, 12, 0, 0, true).UtcOffsetSeconds(), 0);
}
