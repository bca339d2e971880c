#pragma once
// A designed wait that the end-to-end tests may shorten through a variable of the environment. Hosts
// never set these variables; a stray value in a host's environment can only shorten the wait, never
// make the scanner wait longer.

#include <cstdint>

namespace NPlugins {

// The milliseconds in the variable when they are a positive count below the designed wait; the
// designed wait otherwise (absent, not a number, zero or not shorter).
std::uint32_t STestShortenedWait(const char *variable, std::uint32_t designedMilliseconds) noexcept;

} // namespace NPlugins
