/*
 * Asks the kernel for the calling thread's id, returned unsigned.
 */
#include "platform/thread_id.h"

#include <unistd.h>

namespace zorvant::platform {

std::uint32_t current_thread_id() noexcept { return static_cast<std::uint32_t>(gettid()); }

} // namespace zorvant::platform
