#pragma once
// Whose crash it was: the module whose code holds the faulting instruction, else the faulting thread's
// owner. The record names it and the module being checked, so that the next run's settling blames the
// one and spares the other; a fault of the scanner's own code leaves none.

#include "platform/signals.h"

#include <cstdint>

namespace NPlugins {

// The fault observer of the crash handling (SSetFaultObserver): runs inside the signal handler.
void SRecordPluginFault(const zorvant::platform::fault_info &fault) noexcept;

// Closes the library's commits to the run (the run ends) and records the crash of the given module's
// code, with the module being checked; no record for 0 or kUnknownPluginCode. Safe in a signal handler.
void SRecordPluginCodeCrash(std::int64_t crashed) noexcept;

} // namespace NPlugins
