#pragma once
// The end of the run as the crash of a module whose code did what the scan cannot go on after: its
// crash recorded, an error line, exit code 1.

#include "diagnostics/log_line.h"
#include "platform/process_exit.h"

#include <cstdint>

namespace NPlugins {

// "Plugins: plugin code of module 12", or without the module where none is known.
zorvant::logging::LogLine &SWritePluginCodeOf(zorvant::logging::LogLine &line, std::int64_t owner);

// Records the owner's crash, with a hang guard armed so that a logger that blocks cannot keep the
// process alive. Only the first thread that ends the run returns; any other one waits for its end.
void SStartEndingRunAsCrash(std::int64_t owner) noexcept;

// Ends the run as the crash of the owner's module; tell writes what its code did.
template <typename Tell> [[noreturn]] void SEndRunAsCrash(std::int64_t owner, const Tell &tell) noexcept {
    SStartEndingRunAsCrash(owner);
    try {
        zorvant::logging::LogLine line = zorvant::logging::openLine(zorvant::logging::kError, "cerr");
        tell(SWritePluginCodeOf(line, owner));
        line << "; the scan ends here as that module's crash";
    } catch (...) {
    }
    zorvant::platform::terminate_process(1);
}

} // namespace NPlugins
