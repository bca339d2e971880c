#include "scanner/plugin_code_exits.h"

#include "diagnostics/log_line.h"
#include "platform/code_on_stack.h"
#include "platform/module_code_map.h"
#include "platform/process_exit.h"
#include "platform/thread_census.h"
#include "platform/thread_id.h"
#include "platform/thread_owner.h"
#include "scanner/plugin_code_owner.h"
#include "scanner/run_end_as_crash.h"
#include "scanner/scanner_process.h"

#include <cstdio>

using namespace zorvant::logging;

namespace NPlugins {

namespace {

// Whose exit it is, judged as a fault is: the module whose code called (the caller, else the innermost
// frame of the stack in a module's code: the C library's exit tells no caller), then the thread's owner.
// A thread that is not one of the scanner's own runs plug-in code whatever it runs now: the census
// judges it at once, as the end of the call under way would, and a thread it can give no module is
// plug-in code of none. 0: the scanner's own end.
std::int64_t SModuleEndingTheProcess(const void *caller) noexcept {
    std::int64_t module =
        caller != nullptr ? zorvant::platform::module_code_tag(static_cast<const char *>(caller) - 1) : 0;
    if (module <= 0) {
        module = zorvant::platform::module_code_tag_on_stack();
    }
    if (module > 0) {
        return module;
    }
    if (const std::int64_t owner = zorvant::platform::current_thread_owner(); owner != 0) {
        return owner;
    }
    if (zorvant::platform::is_program_thread(zorvant::platform::current_thread_id())) {
        return 0;
    }
    if (const std::int64_t call = zorvant::platform::owned_call_under_way(); call != 0) {
        zorvant::platform::adopt_threads_started_during_call(call);
    } else {
        zorvant::platform::note_threads();
    }
    const std::int64_t owner = zorvant::platform::current_thread_owner();
    return owner != 0 ? owner : kUnknownPluginCode;
}

} // namespace

void SEndRunIfPluginCodeEndsTheProcess(std::optional<int> status) noexcept {
    if (!SInScannerProcess()) {
        return;
    }
    const std::int64_t module = SModuleEndingTheProcess(nullptr);
    if (module == 0) {
        return;
    }
    SEndRunAsCrash(module, [&](auto &line) {
        if (status)
            line << " ended the process with exit status " << *status;
        else
            line << " ended the process with quick_exit";
    });
}

void SEndRunAsPluginThreadExit() noexcept {
    if (!SInScannerProcess()) {
        zorvant::platform::terminate_process(0);
    }
    std::int64_t owner = zorvant::platform::current_thread_owner();
    if (owner == 0) {
        owner = SPluginCallOwner();
    }
    SEndRunAsCrash(owner, [](auto &line) { line << " ended the scanning thread with pthread_exit"; });
}

void SEndRunIfPluginCodeExits(int status, const void *caller, bool flushesStdio) noexcept {
    if (!SInScannerProcess()) {
        // What the copy's own code wrote with stdio reaches its files, as from any exit; the scanner's
        // streams were emptied in the copy as it was forked, so nothing of the scanner's comes twice.
        if (flushesStdio) {
            std::fflush(nullptr);
        }
        zorvant::platform::terminate_process(status);
    }
    const std::int64_t module = SModuleEndingTheProcess(caller);
    if (module == 0) {
        return;
    }
    SEndRunAsCrash(module, [&](auto &line) { line << " ended the process with exit status " << status; });
}

} // namespace NPlugins
