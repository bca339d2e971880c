#include "scanner/plugin_call.h"

#include "platform/own_descriptors.h"
#include "platform/proc_info.h"
#include "platform/process_exit.h"
#include "scanner/plugin_code_owner.h"
#include "scanner/run_process_state.h"

namespace zorvant::plugins::detail {

std::uint32_t scannerProcessId() noexcept {
    static const std::uint32_t scanner = platform::current_process_id();
    return scanner;
}

ForkedCopyGuard::~ForkedCopyGuard() {
    if (platform::current_process_id() != mScanner) {
        platform::terminate_process(0);
    }
}

std::int64_t callOwner() noexcept { return NPlugins::SPluginCallOwner(); }

ProcessStateKeeper::ProcessStateKeeper() noexcept
    : mOwner(callOwner()), mProcessState(NPlugins::SRunProcessState()), mThreadState(NPlugins::SCheckedThreadState()) {
    if (mThreadState == nullptr) {
        mProcessState = &mOwnProcessState.emplace();
        mThreadState = &mOwnThreadState.emplace();
    }
}

ProcessStateKeeper::~ProcessStateKeeper() {
    // A forked copy ends right after this; what it changed of its own process does not matter.
    if (platform::current_process_id() != scannerProcessId()) {
        return;
    }
    platform::adopt_threads_started_during_call(callOwner());
    platform::process_state_report report = mThreadState->restore(*mProcessState);
    if (mOwnProcessState) {
        report |= mOwnProcessState->restore();
    }
    NPlugins::SAccountForProcessState(report);
}

} // namespace zorvant::plugins::detail
