#include "scanner/plugin_call.h"

#include "platform/proc_info.h"
#include "platform/process_exit.h"
#include "platform/thread_census.h"
#include "scanner/plugin_code_owner.h"
#include "scanner/run_process_state.h"
#include "scanner/scanner_process.h"

namespace NPlugins {

TPluginCallStateGuard::TPluginCallStateGuard() noexcept
    : mScanner(SScannerProcessId()), mOwner(SPluginCallOwner()), mProcessState(SRunProcessStateGuard()),
      mThreadState(SCheckingThreadStateGuard()) {
    if (mThreadState == nullptr) {
        mProcessState = &mOwnProcessState.emplace();
        mThreadState = &mOwnThreadState.emplace();
    }
}

TPluginCallStateGuard::~TPluginCallStateGuard() {
    // A forked copy would go on as a second scanner: it ends at once, without the scanner's atexit
    // handlers, and what it changed of its own process does not matter.
    if (zorvant::platform::current_process_id() != mScanner) {
        zorvant::platform::terminate_process(0);
    }
    zorvant::platform::adopt_threads_started_during_call(SPluginCallOwner());
    zorvant::platform::process_state_report report = mThreadState->restore(*mProcessState);
    if (mOwnProcessState) {
        report |= mOwnProcessState->restore();
    }
    SActOnProcessStateReport(report);
}

} // namespace NPlugins
