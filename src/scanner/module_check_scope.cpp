#include "scanner/module_check_scope.h"

#include "platform/process_exit.h"
#include "scanner/plugin_code_exits.h"
#include "scanner/run_process_state.h"

#include <atomic>

namespace NPlugins {

namespace {

// Read by the fault observer on whichever thread faults.
std::atomic<std::int32_t> gCheckedModuleId{0};
std::atomic<std::int32_t> gCheckedModuleState{0};
// A candidate's check is under way, its module maybe not known yet.
std::atomic<bool> gCandidateCheck{false};

} // namespace

TCandidateCheckScope::TCandidateCheckScope() noexcept {
    zorvant::platform::observe_process_exits(&SEndRunIfPluginCodeEndsTheProcess);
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

std::int32_t SCheckedModuleState() noexcept { return gCheckedModuleState.load(); }

} // namespace NPlugins
