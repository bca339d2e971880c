/*
 * Lets one thread end the run for plug-in code, within a bounded time.
 */
#include "scanner/run_end_as_crash.h"

#include "platform/signals.h"
#include "scanner/plugin_fault_observer.h"
#include "scanner/test_shortened_wait.h"

namespace NPlugins {

void SStartEndingRunAsCrash(std::int64_t owner) noexcept {
    if (!zorvant::platform::claim_process_end()) {
        zorvant::platform::wait_for_process_end();
    }
    // Only the claiming thread gets here; an owner of 0 or below leaves no record.
    SRecordPluginCodeCrash(owner);
}

std::uint32_t SHangGuardMilliseconds() noexcept {
    return STestShortenedWait("ZRV_TEST_HANG_GUARD_MS", zorvant::platform::kHangGuardSeconds * 1000);
}

void SStartHangGuard() noexcept {
    // The static's initialiser runs once, so later calls start nothing, whatever the first
    // returned.
    static const bool started = zorvant::platform::start_hang_guard(SHangGuardMilliseconds());
    (void)started;
}

} // namespace NPlugins
