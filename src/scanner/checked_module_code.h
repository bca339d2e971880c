#pragma once
// The code of the module being checked, noted when its library is loaded and kept reserved once it is
// unloaded, so that a fault in it is blamed on that module also after its check, and its data too
// while a thread of the module lives on (platform/module_code_map.h).

#include "platform/dynamic_module.h"
#include "platform/loaded_module_code.h"

namespace NPlugins {

// The library's own file and every object its load brought into the process; nothing outside a
// check. What it gives goes to SKeepUnloadedModuleCodeReserved.
zorvant::platform::module_code SNoteLoadedModuleCode(const zorvant::platform::DynamicModule &library) noexcept;

// After the library of noted code has been unloaded, where no call into plug-in code is under way.
void SKeepUnloadedModuleCodeReserved(const zorvant::platform::module_code &code) noexcept;

} // namespace NPlugins
