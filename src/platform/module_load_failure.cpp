#include "platform/module_load_failure.h"

#include "platform/c_locale.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>

namespace zorvant::platform {

namespace {

// The loader's texts of a refused mapping of a segment, which come without a system error.
constexpr std::string_view kSegmentNotMapped = "failed to map segment from shared object";
constexpr std::string_view kZeroFillNotMapped = "cannot map zero-fill pages";

// The system's message of the error in the "C" locale, the one in which DynamicModule reads the
// loader's texts; empty when the system has none.
std::string_view c_message(int code) {
    const locale_t locale = c_locale();
    const char *text = locale != static_cast<locale_t>(nullptr) ? ::strerror_l(code, locale) : nullptr;
    return text != nullptr ? std::string_view(text) : std::string_view();
}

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
    // cannot open shared object file: Permission denied"): the messages are asked for, not spelt here.
    for (const int code : {EACCES, EPERM, ENOENT, EMFILE, ENFILE, ENOMEM}) {
        const std::string message = ": " + std::string(c_message(code));
        if (message.size() > 2 && dlerrorText.ends_with(message)) {
            return true;
        }
    }
    // Its texts of memory that ran out without a system error: an address space too small for the
    // segments (ulimit -v), allocations of its own, the static block of thread-local data.
    return has_any(dlerrorText, {kSegmentNotMapped, kZeroFillNotMapped, "cannot allocate ", "out of memory"});
}

bool is_mapping_refusal(std::string_view dlerrorText) {
    const std::string_view outOfMemory = c_message(ENOMEM);
    return has_any(dlerrorText, {kSegmentNotMapped, kZeroFillNotMapped, "cannot change memory protections"}) ||
           (!outOfMemory.empty() && dlerrorText.find(outOfMemory) != std::string_view::npos);
}

} // namespace zorvant::platform
