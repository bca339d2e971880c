#pragma once
// High-resolution intervals from the performance counter (CLOCK_MONOTONIC in nanoseconds here, so
// the frequency is 1e9). TMicroSecondsStamp keeps one counter value; TPerformanceMeter is a scope
// timer that keeps the longest interval per measuring point while the meters are switched on.

#include <cstdint>

// The process time base: the counter frequency turned into factors. SInitTimeBase fills them during
// static initialisation, before any measurement.
extern double kMsPerTick;
extern double kUsPerTick;
extern double kTicksPerUs;

void SInitTimeBase() noexcept;

bool SQueryPerformanceCounter(std::int64_t &ticks) noexcept;

class TMicroSecondsStamp {
public:
    TMicroSecondsStamp() noexcept;
    virtual ~TMicroSecondsStamp() = default;

    void SetToNow() noexcept;
    double ElapsedMs() const noexcept;
    std::uint32_t ElapsedUs() const noexcept;
    std::int64_t Ticks() const noexcept { return mTicks; }

protected:
    std::int64_t mTicks = 0;
};

std::uint32_t SMicrosecondsBetween(std::int64_t a, std::int64_t b) noexcept;
double SMillisecondsBetween(std::int64_t a, std::int64_t b) noexcept;

inline constexpr std::int32_t kMeterPointCount = 16;

class TPerformanceMeter : public TMicroSecondsStamp {
public:
    explicit TPerformanceMeter(std::int32_t point) noexcept : mPoint(point) {}
    ~TPerformanceMeter() override;

private:
    std::int32_t mPoint;
};

// Keeps the seconds as the point's maximum when they exceed it; returns the point. Points outside
// 0 to 15 are ignored.
std::int32_t SRecordMeterMaximum(std::int32_t point, double seconds) noexcept;
double SMeterMaximum(std::int32_t point) noexcept;

// Nothing in the scanner switches the meters on.
void SSetMetersEnabled(bool enabled) noexcept;
bool SMetersEnabled() noexcept;
