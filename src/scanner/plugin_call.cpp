#include "scanner/plugin_call.h"

#include "platform/proc_info.h"
#include "platform/process_exit.h"

namespace zorvant::plugins::detail {

std::uint32_t scannerProcessId() noexcept {
    static const std::uint32_t scanner = platform::current_process_id();
    return scanner;
}

ForkedCopyGuard::~ForkedCopyGuard() {
    if (platform::current_process_id() != mScanner) {
        platform::terminate_process(0);
    }
}

} // namespace zorvant::plugins::detail
