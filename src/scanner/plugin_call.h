#pragma once
// Every call into plug-in code goes through callPluginCode: plug-ins switch on flush-to-zero or change
// the rounding mode and exception masks behind the host's back, and the scanner's own arithmetic must
// not inherit that. The environment is put back also when the call ends with an exception.

#include "platform/fp_environment_guard.h"

#include <utility>

namespace zorvant::plugins {

template <typename Call> decltype(auto) callPluginCode(Call &&call) {
    platform::FpEnvironmentGuard guard;
    return std::forward<Call>(call)();
}

} // namespace zorvant::plugins
