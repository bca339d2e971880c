#pragma once
// The system's text for an errno value, where Windows has FormatMessageW.

#include <string>

namespace zorvant::platform {

// strerror_r's text; empty when the system has none.
std::string errno_text(int code);

} // namespace zorvant::platform
