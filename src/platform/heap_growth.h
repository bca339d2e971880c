#pragma once
// How the C heap takes its memory from the kernel. A run of the scanner takes some 12 MiB of heap
// within its first milliseconds and keeps it (the emergency reserve, the prepared statements of the
// library). Taken as the heap grows by default, in steps of 128 KiB backed by 4 KiB pages, that is
// about 3,000 page faults, each a trap into the kernel and, in a virtual machine, often into the
// hypervisor too: the largest part of the time a run takes when it has nothing to scan.

#include <cstddef>

namespace zorvant::platform {

inline constexpr std::size_t kHeapGrowthStep = 16 * 1024 * 1024;

// From now on the heap grows in steps of kHeapGrowthStep, and the step it grows by at once is
// offered to the kernel for transparent huge pages (2 MiB each), which it uses where the system
// allows them for memory that asks ("madvise" or "always"); the part of the step before its first
// 2 MiB boundary, at most 2 MiB, is filled at once. Nothing is allocated for good: where the kernel
// declines, the heap only grows in larger steps. True when the kernel took the advice.
bool grow_heap_in_large_steps() noexcept;

} // namespace zorvant::platform
