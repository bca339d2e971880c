#pragma once
// Signal sets compared as the kernel holds them.

#include <csignal>

namespace zorvant::platform {

// Whether the two sets hold the same signals of the kernel's. The C library copies a whole sigset_t out
// of the kernel's shorter one, so the bytes past the kernel's signals hold whatever its stack held.
bool same_signals(const sigset_t &a, const sigset_t &b) noexcept;

} // namespace zorvant::platform
