#pragma once
// The clocks that take the place of the performance counter, timeGetTime and the system time:
// CLOCK_MONOTONIC in nanoseconds (a counter of frequency 1e9), its milliseconds modulo 2^32, and
// CLOCK_REALTIME for the wall time. Seconds since 1970 are 64-bit.

#include <cstdint>

namespace zorvant::platform {

inline constexpr std::int64_t kMonotonicFrequency = 1'000'000'000;

std::int64_t monotonic_nanoseconds() noexcept;

// The millisecond stamp of the process: the monotonic clock in milliseconds, wrapping at 2^32.
std::uint32_t monotonic_milliseconds32() noexcept;

std::int64_t realtime_seconds() noexcept;

// Sleeps the thread for up to the given nanoseconds; may end early on a signal.
void sleep_nanoseconds(std::int64_t nanoseconds) noexcept;

} // namespace zorvant::platform
