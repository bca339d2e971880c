#pragma once
// Every call into plug-in code goes through callPluginCode: plug-ins switch on flush-to-zero or change
// the rounding mode and exception masks behind the host's back, and the scanner's own arithmetic must
// not inherit that. The environment is put back also when the call ends with an exception.
//
// A plug-in may also fork and return in both processes. The copy would go on as a second scanner,
// loading the next modules and writing the library a second time, so after every call a process that
// is not the scanner's own ends at once with _exit: no atexit handler, no static destructor and no
// stdio flush of the scanner's runs in it.

#include "platform/fp_environment_guard.h"

#include <cstdint>
#include <utility>

namespace zorvant::plugins {

namespace detail {

// The process that scans: the one that first called into plug-in code.
std::uint32_t scannerProcessId() noexcept;

class ForkedCopyGuard {
public:
    ForkedCopyGuard() noexcept : mScanner(scannerProcessId()) {}
    ~ForkedCopyGuard();
    ForkedCopyGuard(const ForkedCopyGuard &) = delete;
    ForkedCopyGuard &operator=(const ForkedCopyGuard &) = delete;

private:
    std::uint32_t mScanner;
};

} // namespace detail

template <typename Call> decltype(auto) callPluginCode(Call &&call) {
    const detail::ForkedCopyGuard forkedCopyGuard;
    platform::FpEnvironmentGuard guard;
    return std::forward<Call>(call)();
}

} // namespace zorvant::plugins
