#include "shared/filesystem/filesystem_error.h"

namespace zorvant::filesystem {

filesystem_error::filesystem_error(const std::string &message, std::error_code code)
    : std::system_error(code), mWhat(message.empty() ? code.message() : message + ": " + code.message()) {}

filesystem_error::filesystem_error(const std::string &message, const path &path1, std::error_code code)
    : std::system_error(code), mPath1(path1),
      // The path is shown even when it is not valid UTF-16, so building the message never throws.
      mWhat(message + ": " + to_display_utf8(path1) + ": " + code.message()) {}

filesystem_error::~filesystem_error() = default;

} // namespace zorvant::filesystem
