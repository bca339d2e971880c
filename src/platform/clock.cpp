/*
 * Reads the system clocks into plain integers and puts the calling thread to sleep.
 */
#include "platform/clock.h"

#include <ctime>

namespace zorvant::platform {

std::int64_t monotonic_nanoseconds() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kMonotonicFrequency + now.tv_nsec;
}

std::uint32_t monotonic_milliseconds32() noexcept {
    // The cast keeps the low 32 bits: after 4'294'967'296 ms, about 49.7 days, the stamp is 0
    // again, so stamps compare correctly only by unsigned difference.
    return static_cast<std::uint32_t>(monotonic_nanoseconds() / 1'000'000);
}

std::int64_t realtime_seconds() noexcept {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

void sleep_nanoseconds(std::int64_t nanoseconds) noexcept {
    if (nanoseconds <= 0) {
        return;
    }
    timespec duration{};
    duration.tv_sec = static_cast<time_t>(nanoseconds / kMonotonicFrequency);
    // nanosleep refuses a nanosecond part of 1e9 or more, hence the split: 1'500'000'000 becomes 1
    // s and 500'000'000 ns.
    duration.tv_nsec = static_cast<long>(nanoseconds % kMonotonicFrequency);
    nanosleep(&duration, nullptr);
}

} // namespace zorvant::platform
