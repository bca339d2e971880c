#include "scanner/plugin_code_exits.h"

#include "diagnostics/log_line.h"
#include "platform/module_code_map.h"
#include "platform/process_exit.h"
#include "platform/thread_owner.h"
#include "scanner/plugin_code_owner.h"
#include "scanner/run_end_as_crash.h"
#include "scanner/scanner_process.h"

#include <cstdio>

using namespace zorvant::logging;

namespace NPlugins {

void SEndRunIfPluginCodeEndsTheProcess(std::optional<int> status) noexcept {
    if (!SInScannerProcess()) {
        return;
    }
    // The scanner's designed end runs on a thread that runs no plug-in code, and is left to go on.
    const std::int64_t owner = zorvant::platform::current_thread_owner();
    if (owner == 0) {
        return;
    }
    SEndRunAsCrash(owner, [&](auto &line) {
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
        // streams were flushed before the call that forked, so nothing of the scanner's comes twice.
        if (flushesStdio) {
            std::fflush(nullptr);
        }
        zorvant::platform::terminate_process(status);
    }
    std::int64_t owner = zorvant::platform::current_thread_owner();
    if (owner == 0) {
        owner = zorvant::platform::module_code_tag(caller);
    }
    if (owner == 0) {
        return;
    }
    SEndRunAsCrash(owner, [&](auto &line) { line << " ended the process with exit status " << status; });
}

} // namespace NPlugins
