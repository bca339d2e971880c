#pragma once
// Whose crash it was. A fault whose instruction lies in a module's code is that module's, wherever it
// comes (a thread it started, its unload, a later module's check); one whose instruction says nothing
// (a null call, a fault in the C library) is the faulting thread's owner's. The crash record names it
// and the module being checked, so that the next run's settling blames the one and spares the other.
// A fault of the scanner's own code leaves no record.

#include "platform/signals.h"

#include <cstdint>

namespace NPlugins {

// The fault observer of the crash handling (SSetFaultObserver): runs inside the signal handler.
void SRecordPluginFault(const zorvant::platform::fault_info &fault) noexcept;

// Records the crash of the given module's code, with the module being checked; nothing for 0 or
// kUnknownPluginCode. Safe in a signal handler.
void SRecordPluginCodeCrash(std::int64_t crashed) noexcept;

} // namespace NPlugins
