#include "scanner/plugin_fault_blame.h"

#include "platform/module_code_map.h"
#include "scanner/plugin_crash_record.h"

#include <atomic>

namespace NPlugins {

namespace {

// Read by the fault observer on whichever thread faults.
std::atomic<std::int32_t> gCheckedModuleId{0};
std::atomic<std::int32_t> gCheckedModuleState{0};

} // namespace

TModuleCheckScope::TModuleCheckScope(std::int32_t moduleId, std::int32_t scanState) noexcept {
    gCheckedModuleState.store(scanState);
    gCheckedModuleId.store(moduleId);
}

TModuleCheckScope::~TModuleCheckScope() {
    gCheckedModuleId.store(0);
    gCheckedModuleState.store(0);
}

zorvant::platform::code_span SNoteLoadedModuleCode(void *libraryHandle) noexcept {
    const std::int32_t moduleId = gCheckedModuleId.load();
    if (moduleId <= 0) {
        return {};
    }
    const zorvant::platform::code_span span = zorvant::platform::module_code_span(libraryHandle);
    zorvant::platform::record_module_code(span, moduleId);
    return span;
}

void SKeepUnloadedModuleCodeReserved(zorvant::platform::code_span span) noexcept {
    zorvant::platform::reserve_unloaded_span(span);
}

void SRecordPluginFault(const zorvant::platform::fault_info &fault) noexcept {
    const std::int64_t crashed = zorvant::platform::module_code_tag(fault.instruction);
    if (crashed <= 0) {
        return;
    }
    TModuleCrash crash;
    crash.mCrashedModuleId = static_cast<std::int32_t>(crashed);
    crash.mCheckedModuleId = gCheckedModuleId.load();
    crash.mCheckedModuleState = crash.mCheckedModuleId != 0 ? gCheckedModuleState.load() : 0;
    SAppendPluginCrashRecord(crash);
}

} // namespace NPlugins
