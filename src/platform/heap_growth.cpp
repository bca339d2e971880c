#include "platform/heap_growth.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace zorvant::platform {

namespace {

// Below the size that malloc maps on its own, so these blocks come from the heap and make it grow.
constexpr std::size_t kProbeBlock = 32 * 1024;
constexpr int kMaxProbeBlocks = 16;
constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;

} // namespace

bool grow_heap_in_large_steps() noexcept {
    if (mallopt(M_TOP_PAD, static_cast<int>(kHeapGrowthStep)) == 0)
        return false;
    // The heap grows by a whole step at the first allocation that its free top cannot hold: make
    // that happen here, so that the step can be advised before anything touches it.
    const auto start = reinterpret_cast<std::uintptr_t>(sbrk(0));
    void *blocks[kMaxProbeBlocks];
    int count = 0;
    while (count < kMaxProbeBlocks && reinterpret_cast<std::uintptr_t>(sbrk(0)) == start) {
        blocks[count] = std::malloc(kProbeBlock);
        if (blocks[count] == nullptr)
            break;
        ++count;
    }
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (start + page - 1) & ~(page - 1);
    // A heap that could not grow by brk (malloc then maps its memory elsewhere) is left as it is.
    const bool advised = end > from && madvise(reinterpret_cast<void *>(from), end - from, MADV_HUGEPAGE) == 0;
    // Huge pages back only whole aligned 2 MiB: the part of the step before the first boundary would
    // still come page by page, one fault each. It is the first memory the next allocations use, so
    // it is filled in one call (a kernel older than 5.14 refuses, and the faults stay).
    const std::uintptr_t head = std::min(end, (from + kHugePage - 1) & ~(kHugePage - 1));
    if (advised && head > from)
        madvise(reinterpret_cast<void *>(from), head - from, MADV_POPULATE_WRITE);
    for (int i = 0; i < count; ++i)
        std::free(blocks[i]);
    return advised;
}

} // namespace zorvant::platform
