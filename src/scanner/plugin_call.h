#pragma once
// Every call into plug-in code goes through callPluginCode. Plug-ins switch on flush-to-zero or change
// the rounding mode and exception masks behind the host's back, and the scanner's own arithmetic must
// not inherit that. They also change the process the scanner relies on: its signal mask and alternate
// signal stack, the locales, the C++ terminate and new handlers, and process-wide its signal
// dispositions, a pending alarm, the resource limits, the umask, the working folder, the parent-death
// signal, the ids it runs as. What the calling thread holds, and what costs no system call to read, is
// put back when each call ends, also when it ends with an exception. The process-wide rest costs a
// dozen system calls to read; since only the module being checked runs between two of its calls, a
// check puts it back twice (module_check_scope.h), and a call outside a check puts it back itself.
// What cannot be put back (a hard limit lowered without the privilege to raise it again) ends the run
// as the module's crash, so that the modules after it are not loaded into a process that fails them.
// While the call lasts, the code on the calling thread, and every thread it starts, belongs to the
// module being checked.
//
// A plug-in may also fork and return in both processes. The copy would go on as a second scanner,
// loading the next modules and writing the library a second time, so after every call a process that
// is not the scanner's own ends at once with _exit: no atexit handler, no static destructor and no
// stdio flush of the scanner's runs in it. The scanner's stdio is flushed before each call, so that a
// copy that flushes its own on exit writes nothing of the scanner's twice, and the copy holds none of
// the scanner's descriptors (platform/own_descriptors.h) from the moment it is forked.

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
    std::uint32_t mScanner;
    zorvant::platform::thread_owner_scope mOwner;
    std::optional<zorvant::platform::process_state_guard> mOwnProcessState;
    std::optional<zorvant::platform::thread_state_guard> mOwnThreadState;
    zorvant::platform::process_state_guard *mProcessState;
    zorvant::platform::thread_state_guard *mThreadState;
};

} // namespace NPlugins

namespace zorvant::plugins {

template <typename Call> decltype(auto) callPluginCode(Call &&call) {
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
