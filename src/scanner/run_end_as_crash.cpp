#include "scanner/run_end_as_crash.h"

#include "platform/signals.h"
#include "scanner/plugin_fault_observer.h"

#include <atomic>
#include <ctime>

namespace NPlugins {

namespace {

std::atomic<bool> gEndingRun{false};

// As long as the end of a run may take.
constexpr unsigned kEndingSeconds = 10;

} // namespace

zorvant::logging::LogLine &SWritePluginCodeOf(zorvant::logging::LogLine &line, std::int64_t owner) {
    line << "Plugins: plugin code";
    if (owner > 0)
        line << " of module " << owner;
    return line;
}

void SStartEndingRunAsCrash(std::int64_t owner) noexcept {
    if (gEndingRun.exchange(true)) {
        for (;;) {
            const timespec pause{1, 0};
            nanosleep(&pause, nullptr);
        }
    }
    zorvant::platform::arm_hang_guard(kEndingSeconds);
    SRecordPluginCodeCrash(owner);
}

} // namespace NPlugins
