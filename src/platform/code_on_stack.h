#pragma once
// Whose code the calling thread's stack runs through, for telling who called a function that does not
// learn its caller: the C library's exit, which runs the process's exit handlers itself.

#include <cstdint>

namespace zorvant::platform {

// The tag (module_code_map.h) of the innermost frame of the calling thread's stack whose return
// address lies in recorded module code, 0 when none does. The unwinder must have been loaded already
// (dump_file.h prepare_backtrace). Not for a signal handler.
std::int64_t module_code_tag_on_stack() noexcept;

} // namespace zorvant::platform
