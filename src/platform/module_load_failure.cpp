#include "platform/module_load_failure.h"

#include "platform/error_text.h"

#include <cerrno>
#include <string>

namespace zorvant::platform {

bool is_machine_load_failure(std::string_view dlerrorText) {
    // The loader ends its text with the system's message of the error when it has one ("libx.so:
    // cannot open shared object file: Permission denied"), in the process's language: the messages
    // are asked for, not spelt here.
    for (const int code : {EACCES, EPERM, ENOENT, EMFILE, ENFILE, ENOMEM}) {
        const std::string message = ": " + errno_text(code);
        if (message.size() > 2 && dlerrorText.ends_with(message)) {
            return true;
        }
    }
    // Its texts of memory that ran out without a system error: an address space too small for the
    // segments (ulimit -v), allocations of its own, the static block of thread-local data.
    for (const std::string_view text : {"failed to map segment from shared object", "cannot map zero-fill pages",
                                        "cannot allocate ", "out of memory"}) {
        if (dlerrorText.find(text) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace zorvant::platform
