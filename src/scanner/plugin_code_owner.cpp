#include "scanner/plugin_code_owner.h"

#include "platform/proc_info.h"
#include "scanner/module_check_scope.h"

namespace NPlugins {

std::int64_t SPluginCallOwner() noexcept {
    const std::int32_t moduleId = SCheckedModuleId();
    return moduleId > 0 ? moduleId : kUnknownPluginCode;
}

std::uint32_t SScannerProcessId() noexcept {
    static const std::uint32_t scanner = zorvant::platform::current_process_id();
    return scanner;
}

bool SInScannerProcess() noexcept { return zorvant::platform::current_process_id() == SScannerProcessId(); }

} // namespace NPlugins
