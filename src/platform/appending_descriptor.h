#pragma once
// Writing at the end of a file that another part of the program holds open for appending (the log
// file of the logger), through that very descriptor, from where nothing may be opened or allocated:
// a fault handler. The descriptor is found once, while the file is known to be the program's, and its
// file is checked before each write, so that nothing reaches a file that plug-in code put in its place.

#include "platform/file_identity.h"

#include <string_view>

namespace zorvant::platform {

struct appending_descriptor {
    int descriptor = -1;
    file_identity file;
};

// A descriptor open for writing at the end of the file at the path; none (-1) when the process holds
// no such descriptor.
appending_descriptor find_appending_descriptor(const char *path) noexcept;

// Writes the whole text when the descriptor still names the file it was found for; false otherwise or
// when a write fails. Safe in a signal handler.
bool append_through(const appending_descriptor &target, std::string_view text) noexcept;

} // namespace zorvant::platform
