#include "scanner/plugin_fault_observer.h"

#include "platform/module_code_map.h"
#include "platform/thread_owner.h"
#include "scanner/module_check_scope.h"
#include "scanner/plugin_crash_record_file.h"

namespace NPlugins {

void SRecordPluginCodeCrash(std::int64_t crashed) noexcept {
    // Also without a record: the rows then judge the crash, as the run left them at this moment.
    const TCheckedModuleNote checked = SFreezeCheckedModule();
    if (crashed <= 0) {
        return;
    }
    TModuleCrash crash;
    crash.mCrashedModuleId = static_cast<std::int32_t>(crashed);
    crash.mCheckedModuleId = checked.mModuleId;
    crash.mCheckedModuleState = checked.mScanState;
    SAppendPluginCrashRecord(crash);
}

void SRecordPluginFault(const zorvant::platform::fault_info &fault) noexcept {
    std::int64_t crashed = zorvant::platform::module_code_tag(fault.instruction);
    if (crashed <= 0) {
        crashed = zorvant::platform::current_thread_owner();
    }
    SRecordPluginCodeCrash(crashed);
}

} // namespace NPlugins
