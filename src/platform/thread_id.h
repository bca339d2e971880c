#pragma once
// The kernel's id of the calling thread (what GetCurrentThreadId answers on Windows).

#include <cstdint>

namespace zorvant::platform {

std::uint32_t current_thread_id() noexcept;

} // namespace zorvant::platform
