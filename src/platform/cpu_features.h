#pragma once
// Processor features the framework relies on.

namespace zorvant::platform {

// The 16-byte compare-exchange (CMPXCHG16B), from CPUID; true on processors other than x86-64,
// whose compilers provide the operation otherwise.
bool supports_cmpxchg16b() noexcept;

} // namespace zorvant::platform
