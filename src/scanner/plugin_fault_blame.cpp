#include "scanner/plugin_fault_blame.h"

#include "diagnostics/log_line.h"
#include "platform/module_code_map.h"
#include "platform/proc_info.h"
#include "platform/process_exit.h"
#include "platform/thread_owner.h"
#include "scanner/plugin_call.h"
#include "scanner/plugin_crash_record.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <new>
#include <optional>
#include <utility>

using namespace zorvant::logging;

namespace NPlugins {

namespace {

// Read by the fault observer on whichever thread faults.
std::atomic<std::int32_t> gCheckedModuleId{0};
std::atomic<std::int32_t> gCheckedModuleState{0};
// A candidate's check is under way, its module maybe not known yet.
std::atomic<bool> gCandidateCheck{false};
// The parts of the process state whose putting back the log has told for the module being checked.
std::atomic<std::uint32_t> gToldProcessState{0};
std::atomic<std::uint32_t> gToldPartlyProcessState{0};
// The first thread that ends the run for plug-in code; another one waits for it.
std::atomic<bool> gEndingRun{false};
// What the run found of the process before its first check, and what the check found of the thread
// that checks.
std::optional<zorvant::platform::process_state_guard> gRunProcessState;
std::optional<zorvant::platform::thread_state_guard> gCheckedThreadState;
thread_local bool tChecking = false;

// As long as the end of a run may take; a logger that blocks must not keep the process alive.
constexpr unsigned kEndingSeconds = 10;

void RecordCrash(std::int64_t crashed) noexcept {
    if (crashed <= 0) {
        return;
    }
    TModuleCrash crash;
    crash.mCrashedModuleId = static_cast<std::int32_t>(crashed);
    crash.mCheckedModuleId = gCheckedModuleId.load();
    crash.mCheckedModuleState = crash.mCheckedModuleId != 0 ? gCheckedModuleState.load() : 0;
    SAppendPluginCrashRecord(crash);
}

bool InScannerProcess() noexcept {
    return zorvant::platform::current_process_id() == zorvant::plugins::detail::scannerProcessId();
}

// "Plugins: plugin code of module 12", or without the module where none is known.
LogLine &TellPluginCode(LogLine &line, std::int64_t owner) {
    line << "Plugins: plugin code";
    if (owner > 0)
        line << " of module " << owner;
    return line;
}

// Ends the run as the crash of the owner's module: recorded, told, exit code 1.
template <typename Tell> [[noreturn]] void EndRunAsCrash(std::int64_t owner, const Tell &tell) noexcept {
    if (gEndingRun.exchange(true)) {
        for (;;) {
            const timespec pause{1, 0};
            nanosleep(&pause, nullptr);
        }
    }
    zorvant::platform::arm_hang_guard(kEndingSeconds);
    RecordCrash(owner);
    try {
        LogLine line = openLine(kError, "cerr");
        tell(TellPluginCode(line, owner));
        line << "; the scan ends here as that module's crash";
    } catch (...) {
    }
    zorvant::platform::terminate_process(1);
}

// The C library's own exit or quick_exit, or the return from main: the scanner's designed end runs
// on a thread that runs no plug-in code, and is left to go on.
void EndRunIfPluginCodeEndsTheProcess(std::optional<int> status) noexcept {
    if (!InScannerProcess()) {
        return;
    }
    const std::int64_t owner = zorvant::platform::current_thread_owner();
    if (owner == 0) {
        return;
    }
    EndRunAsCrash(owner, [&](LogLine &line) {
        if (status)
            line << " ended the process with exit status " << *status;
        else
            line << " ended the process with quick_exit";
    });
}

} // namespace

TCandidateCheckScope::TCandidateCheckScope() noexcept {
    zorvant::platform::observe_process_exits(&EndRunIfPluginCodeEndsTheProcess);
    gCandidateCheck.store(true);
}

TCandidateCheckScope::~TCandidateCheckScope() {
    gCandidateCheck.store(false);
    gCheckedModuleId.store(0);
    gCheckedModuleState.store(0);
}

void SNoteCandidateModule(std::int32_t moduleId, std::int32_t scanState) noexcept {
    if (!gCandidateCheck.load()) {
        return;
    }
    gCheckedModuleState.store(scanState);
    gCheckedModuleId.store(moduleId);
}

TModuleCheckScope::TModuleCheckScope(std::int32_t moduleId, std::int32_t scanState) noexcept {
    gCheckedModuleState.store(scanState);
    gToldProcessState.store(0);
    gToldPartlyProcessState.store(0);
    if (!gRunProcessState) {
        gRunProcessState.emplace();
    }
    gCheckedThreadState.emplace();
    tChecking = true;
    gCheckedModuleId.store(moduleId);
}

TModuleCheckScope::~TModuleCheckScope() {
    // While the module is still the one being checked: what its unload changed is its own.
    CheckProcessState();
    gCheckedModuleId.store(0);
    gCheckedModuleState.store(0);
    tChecking = false;
    gCheckedThreadState.reset();
}

void TModuleCheckScope::CheckProcessState() const noexcept {
    if (gRunProcessState) {
        SAccountForProcessState(gRunProcessState->restore());
    }
}

zorvant::platform::thread_state_guard *SCheckedThreadState() noexcept {
    return tChecking && gCheckedThreadState && gRunProcessState ? &*gCheckedThreadState : nullptr;
}

zorvant::platform::process_state_guard *SRunProcessState() noexcept {
    return gRunProcessState ? &*gRunProcessState : nullptr;
}

std::int64_t SPluginCallOwner() noexcept {
    const std::int32_t moduleId = gCheckedModuleId.load();
    return moduleId > 0 ? moduleId : kUnknownPluginCode;
}

zorvant::platform::module_code SNoteLoadedModuleCode(const zorvant::platform::DynamicModule &library) noexcept {
    const std::int32_t moduleId = gCheckedModuleId.load();
    if (moduleId <= 0) {
        return {};
    }
    try {
        return zorvant::platform::record_loaded_module(library.handle(), library.objects_brought_in(), moduleId);
    } catch (const std::bad_alloc &) {
        // Nothing was recorded then: a fault in the module's code is judged as one in unknown code.
        return {};
    }
}

void SKeepUnloadedModuleCodeReserved(const zorvant::platform::module_code &code) noexcept {
    zorvant::platform::keep_unloaded_module_reserved(code);
}

void SRecordPluginFault(const zorvant::platform::fault_info &fault) noexcept {
    std::int64_t crashed = zorvant::platform::module_code_tag(fault.instruction);
    if (crashed <= 0) {
        crashed = zorvant::platform::current_thread_owner();
    }
    RecordCrash(crashed);
}

void SAccountForProcessState(const zorvant::platform::process_state_report &report) noexcept {
    const std::int64_t owner = SPluginCallOwner();
    if (report.lost != 0) {
        EndRunAsCrash(owner, [&](LogLine &line) {
            char parts[256];
            zorvant::platform::process_state_part_names(report.lost, parts, sizeof parts);
            line << " changed the scanner's " << parts << " beyond what can be put back";
        });
    }
    const std::uint32_t fully = report.changed & ~report.partly;
    const std::uint32_t untold = fully & ~gToldProcessState.fetch_or(fully);
    const std::uint32_t untoldPartly = report.partly & ~gToldPartlyProcessState.fetch_or(report.partly);
    for (const auto &[parts, how] : {std::pair{untold, "; put back"}, std::pair{untoldPartly, "; put back in part"}}) {
        if (parts == 0) {
            continue;
        }
        try {
            char names[256];
            zorvant::platform::process_state_part_names(parts, names, sizeof names);
            LogLine line = openLine(kWarn);
            TellPluginCode(line, owner) << " changed the scanner's " << names << how;
        } catch (...) {
        }
    }
}

void SEndRunAsPluginThreadExit() noexcept {
    if (!InScannerProcess()) {
        zorvant::platform::terminate_process(0);
    }
    std::int64_t owner = zorvant::platform::current_thread_owner();
    if (owner == 0) {
        owner = SPluginCallOwner();
    }
    EndRunAsCrash(owner, [](LogLine &line) { line << " ended the scanning thread with pthread_exit"; });
}

void SEndRunIfPluginCodeExits(int status, const void *caller, bool flushesStdio) noexcept {
    if (!InScannerProcess()) {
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
    EndRunAsCrash(owner, [&](LogLine &line) { line << " ended the process with exit status " << status; });
}

} // namespace NPlugins
