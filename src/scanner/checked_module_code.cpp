#include "scanner/checked_module_code.h"

#include "scanner/module_check_scope.h"

#include <new>

namespace NPlugins {

zorvant::platform::module_code SNoteLoadedModuleCode(const zorvant::platform::DynamicModule &library) noexcept {
    const std::int32_t moduleId = SCheckedModuleId();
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

} // namespace NPlugins
