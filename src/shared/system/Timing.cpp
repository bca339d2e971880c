/*
 * Waits against a fixed deadline on the monotonic clock, and keeps one process-wide hook with its
 * argument for SCallTimeHook to run.
 */
#include "shared/system/Timing.h"

#include "platform/clock.h"

#include <limits>

namespace {

std::int64_t NoTimeHook(void *) { return 0; }

TTimeHook gTimeHook = NoTimeHook;
void *gTimeHookArgument = nullptr;

// Ten days: the longest single wait; the loop repeats for longer deadlines.
constexpr std::int64_t kLongestWaitNs = 864'000'000'000'000;

} // namespace

void SSleep(std::int32_t milliseconds) {
    const std::int64_t start = zorvant::platform::monotonic_nanoseconds();
    std::int64_t deadline = start;
    if (milliseconds > 0) {
        const std::int64_t span = static_cast<std::int64_t>(milliseconds) * 1'000'000;
        // Even the largest count, 2147483647 ms, gives about 2.1e15 ns, which fits 64 bits; only
        // the sum with start could overflow, so it stops at the maximum.
        deadline = start > std::numeric_limits<std::int64_t>::max() - span ? std::numeric_limits<std::int64_t>::max()
                                                                           : start + span;
    }
    for (;;) {
        const std::int64_t now = zorvant::platform::monotonic_nanoseconds();
        if (now >= deadline) {
            return;
        }
        const std::int64_t rest = deadline - now;
        // The clock is read again after each wait, so a wait that ends early just leads to
        // another.
        zorvant::platform::sleep_nanoseconds(rest < kLongestWaitNs ? rest : kLongestWaitNs);
    }
}

void SSetTimeHook(TTimeHook hook, void *argument) noexcept {
    // Null brings back the default, so SCallTimeHook can call without a check.
    gTimeHook = hook != nullptr ? hook : NoTimeHook;
    gTimeHookArgument = argument;
}

std::int64_t SCallTimeHook() { return gTimeHook(gTimeHookArgument); }

float SSign(float x) noexcept {
    if (x > 0.0f) {
        return 1.0f;
    }
    if (x < 0.0f) {
        return -1.0f;
    }
    return 0.0f;
}
