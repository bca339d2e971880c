#pragma once
// Sleeping that never returns before its deadline, the process time hook and a sign function.

#include <cstdint>

// Sleeps until at least the given milliseconds have passed on the monotonic clock; a count of 0 or
// less returns at once.
void SSleep(std::int32_t milliseconds);

using TTimeHook = std::int64_t (*)(void *argument);
// The hook starts as a function that does nothing and returns 0.
void SSetTimeHook(TTimeHook hook, void *argument) noexcept;
std::int64_t SCallTimeHook();

// 1 for x > 0, -1 for x < 0, 0 for either zero and for NaN.
float SSign(float x) noexcept;
