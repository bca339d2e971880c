/*
 * Checks millisecond stamps, sleeping, the sign function and the performance meters. A replaceable
 * clock makes elapsed time exact across the 32-bit wrap, while tests on real time check bounds
 * only. The clock and the meter switch are global and are reset by the tests that set them.
 */
#include "shared/system/TMilliSecondsStamp.h"

#include "shared/system/TPerformanceMeter.h"
#include "shared/system/Timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class FixedClock : public IMilliSecondsClock {
public:
    std::int32_t mNow = 0;
    std::int32_t Milliseconds() override { return mNow; }
};

} // namespace

TEST(TMilliSecondsStamp, ElapsedTimeCrossesTheWrapOfTheClock) {
    // From 0xFFFFFF00 to the wrap is 256 ms, and 256 more reach 0x100; unsigned subtraction gives
    // 512.
    EXPECT_EQ(SElapsedMsBetween(0xFFFFFF00u, 0x00000100u), 512u);
    FixedClock clock;
    clock.mNow = static_cast<std::int32_t>(0xFFFFFF00u);
    SSetMilliSecondsClock(&clock, 0);
    const TMilliSecondsStamp stamp;
    clock.mNow = 0x100;
    EXPECT_EQ(stamp.GetElapsedMs(), 512u);
    // The clock is a local object, so it must be uninstalled before it is destroyed.
    SSetMilliSecondsClock(nullptr, 0);
}

TEST(TMilliSecondsStamp, ClearedStampIsNotSet) {
    TMilliSecondsStamp stamp;
    EXPECT_TRUE(stamp.IsSet());
    stamp.Clear();
    EXPECT_FALSE(stamp.IsSet());
    EXPECT_EQ(stamp.Value(), 0);
    stamp.SetToSystemNow();
    EXPECT_TRUE(stamp.IsSet());
    EXPECT_LT(stamp.GetElapsedMs(), 1000u);
}

// How soon a sleep of nothing returns is a speed goal, not something a loaded machine can promise a
// test; that it returns is.
TEST(Timing, SleepWaitsAtLeastItsTimeAndReturnsForNothing) {
    SSleep(0);
    SSleep(-5);
    TMicroSecondsStamp start;
    SSleep(20);
    EXPECT_GE(start.ElapsedMs(), 20.0);
}

TEST(Timing, Sign) {
    EXPECT_EQ(SSign(3.5f), 1.0f);
    EXPECT_EQ(SSign(-0.1f), -1.0f);
    EXPECT_EQ(SSign(-0.0f), 0.0f);
    // Negative zero compares equal to zero, so the sign bit needs its own check.
    EXPECT_FALSE(std::signbit(SSign(-0.0f)));
    EXPECT_EQ(SSign(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(TPerformanceMeter, RecordsOnlyWhileSwitchedOn) {
    { TPerformanceMeter meter(3); }
    EXPECT_EQ(SMeterMaximum(3), 0.0);
    SSetMetersEnabled(true);
    {
        TPerformanceMeter meter(4);
        SSleep(2);
    }
    SSetMetersEnabled(false);
    // Maxima are in seconds: the 2 ms sleep is at least 0.002.
    EXPECT_GE(SMeterMaximum(4), 0.002);
    SRecordMeterMaximum(5, 0.5);
    SRecordMeterMaximum(5, 0.25);
    EXPECT_EQ(SMeterMaximum(5), 0.5);
    EXPECT_DOUBLE_EQ(kMsPerTick, 1e-6);
    // A tick is a nanosecond, so 2,500,000 ticks make 2500 microseconds.
    EXPECT_EQ(SMicrosecondsBetween(0, 2'500'000), 2500u);
}
