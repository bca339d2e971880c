#pragma once
// Every call into plug-in code goes through callPluginCode, which puts back what the plug-in changed
// of the state the scanner relies on and ends a copy of the process that it forked (docs/scanner.md).

#include "platform/fp_environment_guard.h"
#include "platform/process_exit.h"
#include "platform/process_state_guard.h"
#include "platform/thread_owner.h"
#include "platform/thread_state_guard.h"
#include "scanner/plugin_code_exits.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

namespace NPlugins {

// Each call puts back the calling thread's state as the module's check found it (run_process_state.h),
// outside a check the thread's and the process's as the call found them; a copy of the process that
// the call forked ends as soon as the call is back in it.
class TPluginCallStateGuard {
public:
    TPluginCallStateGuard() noexcept;
    ~TPluginCallStateGuard();
    TPluginCallStateGuard(const TPluginCallStateGuard &) = delete;
    TPluginCallStateGuard &operator=(const TPluginCallStateGuard &) = delete;

private:
    zorvant::platform::thread_owner_scope mOwner;
    std::optional<zorvant::platform::process_state_guard> mOwnProcessState;
    std::optional<zorvant::platform::thread_state_guard> mOwnThreadState;
    zorvant::platform::process_state_guard *mProcessState;
    zorvant::platform::thread_state_guard *mThreadState;
};

} // namespace NPlugins

namespace zorvant::plugins {

// The forced unwind of pthread_exit carries no object for the handler's reference, which the
// undefined-behaviour checker takes for a null one.
template <typename Call> [[gnu::no_sanitize("null")]] decltype(auto) callPluginCode(Call &&call) {
    // A copy that the call forks would otherwise write what the scanner's streams hold a second time.
    std::fflush(nullptr);
    platform::FpEnvironmentGuard guard;
    const NPlugins::TPluginCallStateGuard callStateGuard;
    try {
        return std::forward<Call>(call)();
    } catch (platform::thread_exit_unwind &) {
        // pthread_exit: the thread would end in the middle of the module's check.
        NPlugins::SEndRunAsPluginThreadExit();
    }
}

} // namespace zorvant::plugins
