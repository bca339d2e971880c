/*
 * Converts differences of monotonic counter ticks with factors computed once from the counter
 * frequency, and keeps the longest interval of each measuring point in a table. Until
 * SInitTimeBase has run the factors are 0, so every converted interval would be 0. A meter takes
 * its start in the base constructor and reports from its destructor. The table and the switch are
 * plain globals without a lock.
 */
#include "shared/system/TPerformanceMeter.h"

#include "platform/clock.h"
#include "shared/base/StartupSteps.h"

double kMsPerTick = 0.0;
double kUsPerTick = 0.0;
double kTicksPerUs = 0.0;

namespace {

double gMeterTable[kMeterPointCount] = {};
bool gMetersEnabled = false;

std::int64_t Now() noexcept { return zorvant::platform::monotonic_nanoseconds(); }

// The time base exists before main, as measurements may start in other static initialisers; its rank
// puts it before the ordinary ones. It reads only a constant.
ZRV_STARTUP_STEP(1070)
const TStartupStepRecord gTimeBase(TStartupStep::kPerformanceCounterBase, [] { SInitTimeBase(); });

} // namespace

void SInitTimeBase() noexcept {
    const double frequency = static_cast<double>(zorvant::platform::kMonotonicFrequency);
    kMsPerTick = 1000.0 / frequency;
    kUsPerTick = 1e6 / frequency;
    kTicksPerUs = frequency * 1e-6;
}

bool SQueryPerformanceCounter(std::int64_t &ticks) noexcept {
    ticks = Now();
    return true;
}

TMicroSecondsStamp::TMicroSecondsStamp() noexcept : mTicks(Now()) {}

void TMicroSecondsStamp::SetToNow() noexcept { mTicks = Now(); }

double TMicroSecondsStamp::ElapsedMs() const noexcept { return static_cast<double>(Now() - mTicks) * kMsPerTick; }

std::uint32_t TMicroSecondsStamp::ElapsedUs() const noexcept { return SMicrosecondsBetween(mTicks, Now()); }

std::uint32_t SMicrosecondsBetween(std::int64_t a, std::int64_t b) noexcept {
    // The fraction is cut: 2500 ns give 2. A negative interval passes through the signed type and
    // comes out large, -5 as 4294967291. Intervals must stay below 2^31 microseconds, about 35
    // minutes, to fit that type.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<double>(b - a) * kUsPerTick));
}

double SMillisecondsBetween(std::int64_t a, std::int64_t b) noexcept { return static_cast<double>(b - a) * kMsPerTick; }

TPerformanceMeter::~TPerformanceMeter() {
    // The switch counts when the scope ends, so a meter begun while the meters were off is still
    // recorded if they are on by now.
    if (gMetersEnabled) {
        SRecordMeterMaximum(mPoint, static_cast<double>(Now() - mTicks) * kMsPerTick * 0.001);
    }
}

std::int32_t SRecordMeterMaximum(std::int32_t point, double seconds) noexcept {
    // The range test comes first because it guards the table access. Entries start at 0, so a zero
    // or negative interval is never kept.
    if (point >= 0 && point < kMeterPointCount && seconds > gMeterTable[point]) {
        gMeterTable[point] = seconds;
    }
    return point;
}

double SMeterMaximum(std::int32_t point) noexcept {
    return point >= 0 && point < kMeterPointCount ? gMeterTable[point] : 0.0;
}

void SSetMetersEnabled(bool enabled) noexcept { gMetersEnabled = enabled; }

bool SMetersEnabled() noexcept { return gMetersEnabled; }
