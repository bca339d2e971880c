/*
 * Checks the offsets and switch instants reported for 2024 in a northern zone, a southern zone and
 * one without daylight saving. Each test names its zone through a ScopedTimeZone, which has to be
 * alive before the first lookup.
 */
#include "platform/time_zone.h"

#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// 2024-03-31 01:00:00 UTC and 2024-10-27 01:00:00 UTC.
constexpr std::int64_t kBerlinSpring2024 = 1711846800;
constexpr std::int64_t kBerlinAutumn2024 = 1729990800;

} // namespace

TEST(TimeZone, BerlinYearHasItsTwoTransitions) {
    ScopedTimeZone zone("Europe/Berlin");
    const auto year = zorvant::platform::time_zone_year(2024);
    EXPECT_TRUE(year.has_daylight);
    EXPECT_EQ(year.standard_offset, 3600);
    EXPECT_EQ(year.daylight_offset, 7200);
    EXPECT_EQ(year.daylight_start, kBerlinSpring2024);
    EXPECT_EQ(year.standard_start, kBerlinAutumn2024);
    // The switch instant itself already counts as daylight time; one second earlier still has the
    // standard offset.
    EXPECT_EQ(zorvant::platform::utc_offset_at(kBerlinSpring2024 - 1), 3600);
    EXPECT_EQ(zorvant::platform::utc_offset_at(kBerlinSpring2024), 7200);
}

TEST(TimeZone, SouthernYearBeginsInDaylightSaving) {
    ScopedTimeZone zone("Australia/Sydney");
    const auto year = zorvant::platform::time_zone_year(2024);
    EXPECT_TRUE(year.has_daylight);
    EXPECT_EQ(year.standard_offset, 36000);
    EXPECT_EQ(year.daylight_offset, 39600);
    // Sydney goes back to standard time in April and enters daylight time in October.
    EXPECT_LT(year.standard_start, year.daylight_start);
}

TEST(TimeZone, ZoneWithoutDaylightSaving) {
    ScopedTimeZone zone("UTC");
    const auto year = zorvant::platform::time_zone_year(2024);
    EXPECT_FALSE(year.has_daylight);
    EXPECT_EQ(year.standard_offset, 0);
}
