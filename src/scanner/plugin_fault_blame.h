#pragma once
// Whose crash it was. A fault whose instruction lies in a plug-in module's code is that module's,
// wherever it comes: in a call into the module, in a thread the module started, while it is unloaded
// (a destructor, an atexit handler), also after its check ended and while another module is being
// checked. Each module's code is noted when it is loaded, and its addresses are kept from later
// modules once it is unloaded; the fault observer writes a crash record naming the module whose code
// faulted and the module being checked at that moment, so that the next run's settling blames the
// one and spares the other. A fault in the scanner's own code or in a system library's leaves no
// record: the module being checked is judged as it always was, by the unfinished state it was left in.

#include "platform/dynamic_module.h"
#include "platform/loaded_module_code.h"
#include "platform/signals.h"

#include <cstdint>

namespace NPlugins {

// The module whose check runs while the scope lasts (loading, reading, writing its rows and
// unloading it), and the state it holds meanwhile: 0, or 4 while a module marked for retry is
// retried.
class TModuleCheckScope {
public:
    TModuleCheckScope(std::int32_t moduleId, std::int32_t scanState) noexcept;
    ~TModuleCheckScope();
    TModuleCheckScope(const TModuleCheckScope &) = delete;
    TModuleCheckScope &operator=(const TModuleCheckScope &) = delete;
};

// Notes the code of a library just loaded as that of the module being checked: the library's own
// file and every object its load brought into the process. What it gives goes to
// SKeepUnloadedModuleCodeReserved; nothing outside a check.
zorvant::platform::module_code SNoteLoadedModuleCode(const zorvant::platform::DynamicModule &library) noexcept;

// After the library of noted code has been unloaded.
void SKeepUnloadedModuleCodeReserved(const zorvant::platform::module_code &code) noexcept;

// The fault observer of the crash handling (SSetFaultObserver): runs inside the signal handler.
void SRecordPluginFault(const zorvant::platform::fault_info &fault) noexcept;

} // namespace NPlugins
