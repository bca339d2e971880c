#include "scanner/plugin_call.h"

#include "platform/process_exit.h"
#include "platform/thread_census.h"
#include "scanner/plugin_code_owner.h"
#include "scanner/run_process_state.h"

namespace NPlugins {

TPluginCallStateGuard::TPluginCallStateGuard() noexcept
    : mOwner(SPluginCallOwner()), mProcessState(SRunProcessStateGuard()), mThreadState(SCheckingThreadStateGuard()) {
    // Noted before plug-in code first runs, so that a copy it forks does not take itself for the scanner.
    SScannerProcessId();
    if (mThreadState == nullptr) {
        mProcessState = &mOwnProcessState.emplace();
        mThreadState = &mOwnThreadState.emplace();
    }
}

TPluginCallStateGuard::~TPluginCallStateGuard() {
    // A forked copy would go on as a second scanner: it ends at once, without the scanner's atexit
    // handlers, and what it changed of its own process does not matter. The census tells it, as it
    // tells the threads born in the call.
    if (zorvant::platform::adopt_threads_started_during_call(SPluginCallOwner()) ==
        zorvant::platform::process_after_call::forked_copy) {
        zorvant::platform::terminate_process(0);
    }
    zorvant::platform::process_state_report report = mThreadState->restore(*mProcessState);
    if (mOwnProcessState) {
        report |= mOwnProcessState->restore();
    }
    SActOnProcessStateReport(report);
}

} // namespace NPlugins
