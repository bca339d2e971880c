#include "scanner/plugin_fault_blame.h"

#include "platform/module_code_map.h"
#include "scanner/plugin_crash_record.h"

#include <atomic>
#include <new>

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
