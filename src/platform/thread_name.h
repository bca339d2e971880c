#pragma once
// Thread names as the kernel keeps them: at most 15 bytes, visible in /proc/<pid>/task/<tid>/comm
// and in debuggers. Longer names are cut, never split inside a UTF-8 sequence.

#include <string>
#include <string_view>

namespace zorvant::platform {

inline constexpr std::size_t kThreadNameBytes = 15;

// The name cut to what the kernel keeps.
std::string kernel_thread_name(std::string_view utf8_name);

bool set_current_thread_name(std::string_view utf8_name) noexcept;

std::string current_thread_name();

} // namespace zorvant::platform
