#include "platform/error_text.h"

#include <cstring>

namespace zorvant::platform {

std::string errno_text(int code) {
    char buffer[256] = {};
    // The GNU strerror_r may return a static text instead of filling the buffer.
    const char *text = strerror_r(code, buffer, sizeof buffer);
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace zorvant::platform
