#pragma once
// Scheduling of the calling thread: a raised priority through the nice value of the thread, real
// time through SCHED_FIFO where permitted, and processor affinity in groups of 64 processors as the
// framework's masks count them.

#include <cstdint>
#include <string>

namespace zorvant::platform {

// Lowers the thread's nice value (a higher priority among normal threads); false when not permitted.
bool raise_current_thread_priority() noexcept;

// SCHED_FIFO for the calling thread; on refusal false and errno holds the reason.
bool set_current_thread_realtime() noexcept;

// The calling thread's processors within group 0 (the first 64); false when not readable.
bool current_thread_affinity(std::int32_t &group, std::uint64_t &mask) noexcept;

// Binds the calling thread to the processors of the mask within the group; returns the mask in
// force afterwards (0 when the system refused it).
std::uint64_t set_current_thread_affinity(std::int32_t group, std::uint64_t mask) noexcept;

// The processors the process may run on and those the system has, within group 0.
void process_affinity_masks(std::uint64_t &process_mask, std::uint64_t &system_mask) noexcept;

} // namespace zorvant::platform
