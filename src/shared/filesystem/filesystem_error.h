#pragma once
// The exception of the throwing file operations: the operation's message, the path and the error
// code of the error-code form, read as "<message>: <path>: <code's message>".

#include "shared/filesystem/path.h"

#include <string>
#include <system_error>

namespace zorvant::filesystem {

class filesystem_error : public std::system_error {
public:
    // what(): the message, ": " and the code's message; the ": " only when the message is not empty.
    filesystem_error(const std::string &message, std::error_code code);
    // what(): the message, ": ", the path in UTF-8, ": ", the code's message.
    filesystem_error(const std::string &message, const path &path1, std::error_code code);
    filesystem_error(const filesystem_error &) = default;
    filesystem_error &operator=(const filesystem_error &) = default;
    ~filesystem_error() override;

    const path &path1() const noexcept { return mPath1; }
    // Nothing sets a second path; kept for the standard shape of the type.
    const path &path2() const noexcept { return mPath2; }

    const char *what() const noexcept override { return mWhat.c_str(); }

private:
    path mPath1;
    path mPath2;
    std::string mWhat;
};

} // namespace zorvant::filesystem
