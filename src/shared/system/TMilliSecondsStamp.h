#pragma once
// Coarse time from the process millisecond clock: the monotonic clock in milliseconds, wrapping at
// 2^32 as timeGetTime does. Elapsed times are taken modulo 2^32, so an interval that crosses the
// wrap is still counted exactly.

#include <cstdint>

// An optional replacement of the system millisecond clock; none is installed in the scanner.
class IMilliSecondsClock {
public:
    virtual ~IMilliSecondsClock() = default;
    virtual std::int32_t Milliseconds() = 0;
};

void SSetMilliSecondsClock(IMilliSecondsClock *clock, std::int64_t offset) noexcept;

// The system millisecond clock (timeGetTime's place).
std::uint32_t STimeGetTime() noexcept;

class TMilliSecondsStamp {
public:
    using TSample = void (TMilliSecondsStamp::*)();

    // A stamp of the current time.
    TMilliSecondsStamp() noexcept { SetToNow(); }
    // A stamp that was never set.
    struct TUnset {};
    explicit TMilliSecondsStamp(TUnset) noexcept {}
    // A stamp of a given clock value, sampled later by SetToNow.
    static TMilliSecondsStamp FromValue(std::int64_t value) noexcept;

    // The process clock: offset plus the installed clock's value, or plus the system clock.
    void SetToNow();
    // The system clock alone, without offset and clock object.
    void SetToSystemNow();

    void Clear() noexcept;
    bool IsSet() const noexcept { return mSample != nullptr; }
    std::int64_t Value() const noexcept { return mValue; }

    // Now, sampled as this stamp was, less the stamp, modulo 2^32.
    std::uint32_t GetElapsedMs() const;

private:
    std::int64_t mValue = 0;
    TSample mSample = nullptr;
};

std::uint32_t SElapsedMsBetween(std::int64_t a, std::int64_t b) noexcept;

void SInitProcessStartStamp();
std::int64_t SProcessStartStamp() noexcept;
