/*
 * The first call keeps its process's id in a static, which a child forked later inherits and
 * compares unequal to.
 */
#include "scanner/scanner_process.h"

#include "platform/proc_info.h"

namespace NPlugins {

std::uint32_t SScannerProcessId() noexcept {
    static const std::uint32_t scanner = zorvant::platform::current_process_id();
    return scanner;
}

bool SInScannerProcess() noexcept { return zorvant::platform::current_process_id() == SScannerProcessId(); }

} // namespace NPlugins
