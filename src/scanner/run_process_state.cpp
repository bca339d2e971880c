#include "scanner/run_process_state.h"

#include "diagnostics/log_line.h"
#include "platform/process_exit.h"
#include "platform/process_state_guard.h"
#include "platform/thread_census.h"
#include "scanner/library_locks.h"
#include "scanner/plugin_code_owner.h"
#include "scanner/run_end_as_crash.h"
#include "scanner/scanner_process.h"

#include <atomic>
#include <optional>
#include <pthread.h>
#include <utility>

using namespace zorvant::logging;

namespace NPlugins {

namespace {

// The parts of the process state whose putting back the log has told for the module being checked.
std::atomic<std::uint32_t> gLoggedPutBackParts{0};
std::atomic<std::uint32_t> gLoggedPartlyPutBackParts{0};
std::optional<zorvant::platform::interval_timers> gRunTimers;
std::optional<zorvant::platform::process_state_guard> gRunProcessState;
std::optional<zorvant::platform::thread_state_guard> gCheckedThreadState;
// The thread whose state gCheckedThreadState noted.
pthread_t gCheckingThread{};
thread_local bool tChecking = false;

} // namespace

void SNoteModuleCheckState() noexcept {
    gLoggedPutBackParts.store(0);
    gLoggedPartlyPutBackParts.store(0);
    if (!gRunProcessState) {
        gRunTimers.emplace();
        gRunProcessState.emplace();
    } else {
        // Threads born before the check are no call's of its module (the guard notes them when made).
        zorvant::platform::note_threads();
    }
    // Each check puts the thread's state back as the first one found it, so it is noted again only
    // where the checks move to another thread.
    if (!gCheckedThreadState || !pthread_equal(gCheckingThread, pthread_self())) {
        gCheckedThreadState.emplace();
        gCheckingThread = pthread_self();
    }
    tChecking = true;
}

void SForgetModuleCheckState() noexcept { tChecking = false; }

void SPutBackRunProcessState() noexcept {
    // A copy of the process that shares the scanner's memory (vfork) came back from plug-in code
    // unseen by the calls' own check; it writes nothing of the scanner's either.
    if (!SInScannerProcess()) {
        zorvant::platform::terminate_process(0);
    }
    if (gRunProcessState) {
        zorvant::platform::process_state_report report = gRunProcessState->restore(*gRunTimers);
        if (SCheckingThreadStateGuard() != nullptr) {
            report |= gCheckedThreadState->restore_alternate_stack();
        }
        SActOnProcessStateReport(report);
    }
    SCheckLibraryLocks();
}

zorvant::platform::thread_state_guard *SCheckingThreadStateGuard() noexcept {
    return tChecking && gCheckedThreadState && gRunProcessState ? &*gCheckedThreadState : nullptr;
}

zorvant::platform::interval_timers *SRunIntervalTimers() noexcept { return gRunTimers ? &*gRunTimers : nullptr; }

void SActOnProcessStateReport(const zorvant::platform::process_state_report &report) noexcept {
    const std::int64_t owner = SPluginCallOwner();
    if (report.lost != 0) {
        SEndRunAsCrash(owner, [&](auto &line) {
            char parts[512];
            zorvant::platform::process_state_part_names(report.lost, parts, sizeof parts);
            line << " changed the scanner's " << parts << " beyond what can be put back";
        });
    }
    const std::uint32_t fully = report.changed & ~report.partly;
    const std::uint32_t unlogged = fully & ~gLoggedPutBackParts.fetch_or(fully);
    const std::uint32_t unloggedPartly = report.partly & ~gLoggedPartlyPutBackParts.fetch_or(report.partly);
    for (const auto &[parts, how] :
         {std::pair{unlogged, "; put back"}, std::pair{unloggedPartly, "; put back in part"}}) {
        if (parts == 0) {
            continue;
        }
        try {
            char names[512];
            zorvant::platform::process_state_part_names(parts, names, sizeof names);
            LogLine line = openLine(kWarn);
            SWritePluginCodeOf(line, owner) << " changed the scanner's " << names << how;
        } catch (...) {
        }
    }
}

} // namespace NPlugins
