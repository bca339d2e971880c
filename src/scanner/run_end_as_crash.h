#pragma once
// The end of the run as the crash of a module whose code did what the scan cannot go on after: its
// crash recorded, an error line, exit code 1. Like the fault handler's, this path allocates nothing
// (diagnostics/fault_line.h): it may run while exit destroys the heap's objects.

#include "diagnostics/fault_line.h"
#include "platform/process_exit.h"

#include <cstdint>

namespace NPlugins {

// "Plugins: plugin code of module 12", or without the module where none is known.
template <typename Line> Line &SWritePluginCodeOf(Line &line, std::int64_t owner) {
    line << "Plugins: plugin code";
    if (owner > 0)
        line << " of module " << owner;
    return line;
}

// Claims the process's end (which arms the hang guard, so that a line that blocks cannot keep the
// process alive) and records the owner's crash. Only the first thread that ends the process returns;
// any other one waits for its end.
void SStartEndingRunAsCrash(std::int64_t owner) noexcept;

// Ends the run as the crash of the owner's module; tell writes what its code did.
template <typename Tell> [[noreturn]] void SEndRunAsCrash(std::int64_t owner, const Tell &tell) noexcept {
    SStartEndingRunAsCrash(owner);
    {
        zorvant::logging::FaultLine line(zorvant::logging::kError, "cerr");
        tell(SWritePluginCodeOf(line, owner));
        line << "; the scan ends here as that module's crash";
    }
    zorvant::platform::terminate_process(1);
}

// How long an end of the run may take: the designed 10 s, or a positive count of milliseconds below it
// in ZRV_TEST_HANG_GUARD_MS, with which tests shorten it.
std::uint32_t SHangGuardMilliseconds() noexcept;
// Starts the hang guard's thread, before any plug-in code runs.
void SStartHangGuard() noexcept;

} // namespace NPlugins
