#include "platform/module_load_failure.h"

#include "platform/error_text.h"

#include <cerrno>
#include <initializer_list>
#include <string>

namespace zorvant::platform {

namespace {

// The loader's texts of a refused mapping of a segment, which come without a system error.
constexpr std::string_view kSegmentNotMapped = "failed to map segment from shared object";
constexpr std::string_view kZeroFillNotMapped = "cannot map zero-fill pages";

bool has_any(std::string_view text, std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) {
        if (text.find(part) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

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
    return has_any(dlerrorText, {kSegmentNotMapped, kZeroFillNotMapped, "cannot allocate ", "out of memory"});
}

bool is_mapping_refusal(std::string_view dlerrorText) {
    // The system's message in the locale's words, which plug-in code may have changed.
    const std::string outOfMemory = errno_text(ENOMEM);
    return has_any(dlerrorText, {kSegmentNotMapped, kZeroFillNotMapped, "cannot change memory protections"}) ||
           (!outOfMemory.empty() && dlerrorText.find(outOfMemory) != std::string_view::npos);
}

} // namespace zorvant::platform
