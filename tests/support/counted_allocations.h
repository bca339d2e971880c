#pragma once
// Test helper: the test program's own malloc, calloc and realloc, which count the allocations of a
// thread that asks for it (tCountAllocations), for tests that a path allocates nothing: a fault handler
// that allocates blocks for good when the thread faulted inside malloc, holding the heap's lock.
// Include it in one source file of a test program only. Without effect under the sanitizers, which
// bring allocators of their own that these would bypass.

#include <atomic>
#include <cstddef>

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

extern "C" void *__libc_malloc(std::size_t size);
extern "C" void *__libc_calloc(std::size_t count, std::size_t size);
extern "C" void *__libc_realloc(void *memory, std::size_t size);

namespace zorvant::testing {

inline thread_local bool tCountAllocations = false;
inline std::atomic<int> gCountedAllocations{0};

inline void CountAllocation() {
    if (tCountAllocations)
        gCountedAllocations.fetch_add(1);
}

} // namespace zorvant::testing

extern "C" void *malloc(std::size_t size) noexcept {
    zorvant::testing::CountAllocation();
    return __libc_malloc(size);
}

extern "C" void *calloc(std::size_t count, std::size_t size) noexcept {
    zorvant::testing::CountAllocation();
    return __libc_calloc(count, size);
}

extern "C" void *realloc(void *memory, std::size_t size) noexcept {
    zorvant::testing::CountAllocation();
    return __libc_realloc(memory, size);
}

#endif
