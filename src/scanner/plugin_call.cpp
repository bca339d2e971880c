#include "scanner/plugin_call.h"

#include "platform/forked_copy.h"
#include "platform/process_exit.h"
#include "platform/thread_census.h"
#include "scanner/plugin_code_owner.h"
#include "scanner/plugin_crash_record_file.h"
#include "scanner/run_process_state.h"
#include "scanner/scanner_process.h"

namespace NPlugins {

TPluginCallStateGuard::TPluginCallStateGuard() noexcept
    : mOwner(SPluginCallOwner()), mTimers(SRunIntervalTimers()), mThreadState(SCheckingThreadStateGuard()) {
    // The process that first calls into plug-in code is the scanner.
    SScannerProcessId();
    zorvant::platform::note_original_process();
    SOpenPluginCrashRecordFile();
    if (mThreadState == nullptr) {
        mTimers = &mOwnTimers.emplace();
        mOwnProcessState.emplace();
        mThreadState = &mOwnThreadState.emplace();
    }
}

TPluginCallStateGuard::~TPluginCallStateGuard() {
    // A forked copy would go on as a second scanner: it ends at once, without the scanner's atexit
    // handlers, and what it changed of its own process does not matter. One that shares the scanner's
    // memory ends at the next check of the process state; the census tells a copy too, as it tells the
    // threads born in the call.
    if (zorvant::platform::in_copy_of_original_process() ||
        zorvant::platform::adopt_threads_started_during_call(SPluginCallOwner()) ==
            zorvant::platform::process_after_call::forked_copy) {
        zorvant::platform::terminate_process(0);
    }
    zorvant::platform::process_state_report report = mThreadState->restore(*mTimers);
    if (mOwnProcessState) {
        report |= mOwnThreadState->restore_alternate_stack();
        report |= mOwnProcessState->restore(*mTimers);
    }
    SActOnProcessStateReport(report);
}

} // namespace NPlugins
