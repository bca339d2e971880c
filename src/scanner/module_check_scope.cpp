#include "scanner/module_check_scope.h"

#include "platform/process_exit.h"
#include "platform/signals.h"
#include "scanner/plugin_code_exits.h"
#include "scanner/run_end_as_crash.h"
#include "scanner/run_process_state.h"

#include <atomic>

namespace NPlugins {

namespace {

// Read by the fault observer on whichever thread faults.
std::atomic<std::int32_t> gCheckedModuleId{0};
std::atomic<std::int32_t> gCheckedModuleState{0};
// A candidate's check is under way, its module maybe not known yet.
std::atomic<bool> gCandidateCheck{false};
// Closed for good once a thread has begun to end the run as a crash.
std::atomic<bool> gCommitsClosed{false};

} // namespace

TCandidateCheckScope::TCandidateCheckScope() noexcept {
    zorvant::platform::observe_process_exits(&SEndRunIfPluginCodeEndsTheProcess);
    SStartHangGuard();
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
    SNoteModuleCheckState();
    gCheckedModuleId.store(moduleId);
}

TModuleCheckScope::~TModuleCheckScope() {
    // While the module is still the one being checked: what its unload changed is its own.
    SPutBackRunProcessState();
    gCheckedModuleId.store(0);
    gCheckedModuleState.store(0);
    SForgetModuleCheckState();
}

std::int32_t SCheckedModuleId() noexcept { return gCheckedModuleId.load(); }

TCheckedModuleNote SFreezeCheckedModule() noexcept {
    gCommitsClosed.store(true);
    TCheckedModuleNote note;
    note.mModuleId = gCheckedModuleId.load();
    note.mScanState = note.mModuleId != 0 ? gCheckedModuleState.load() : 0;
    return note;
}

void SHoldWhileTheRunEndsAsCrash() noexcept {
    // Also an end that another thread claimed before it read the module (a fatal error's lines come
    // before its record): the end is under way, and nothing more of the run is committed.
    if (gCommitsClosed.load() || zorvant::platform::process_end_claimed_elsewhere()) {
        zorvant::platform::wait_for_process_end();
    }
}

} // namespace NPlugins
