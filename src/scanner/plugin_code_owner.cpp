/*
 * Gives the checked module's id as a call's owner; ids of 0 or below become -1, never 0.
 */
#include "scanner/plugin_code_owner.h"

#include "scanner/module_check_scope.h"

namespace NPlugins {

std::int64_t SPluginCallOwner() noexcept {
    const std::int32_t moduleId = SCheckedModuleId();
    return moduleId > 0 ? moduleId : kUnknownPluginCode;
}

} // namespace NPlugins
