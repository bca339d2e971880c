#include "scanner/plugin_call.h"

#include "platform/own_descriptors.h"
#include "platform/proc_info.h"
#include "platform/process_exit.h"
#include "scanner/plugin_code_owner.h"
#include "scanner/run_process_state.h"

namespace zorvant::plugins::detail {

ForkedCopyGuard::~ForkedCopyGuard() {
    if (platform::current_process_id() != mScanner) {
        platform::terminate_process(0);
    }
}

ProcessStateKeeper::ProcessStateKeeper() noexcept
    : mOwner(NPlugins::SPluginCallOwner()), mProcessState(NPlugins::SRunProcessState()), mThreadState(NPlugins::SCheckedThreadState()) {
    if (mThreadState == nullptr) {
        mProcessState = &mOwnProcessState.emplace();
        mThreadState = &mOwnThreadState.emplace();
    }
}

ProcessStateKeeper::~ProcessStateKeeper() {
    // A forked copy ends right after this; what it changed of its own process does not matter.
    if (platform::current_process_id() != NPlugins::SScannerProcessId()) {
        return;
    }
    platform::adopt_threads_started_during_call(NPlugins::SPluginCallOwner());
    platform::process_state_report report = mThreadState->restore(*mProcessState);
    if (mOwnProcessState) {
        report |= mOwnProcessState->restore();
    }
    NPlugins::SAccountForProcessState(report);
}

} // namespace zorvant::plugins::detail
