#pragma once
// Test helper: recursion without end, for a stack overflow on the calling thread. Each frame keeps a
// kilobyte that the optimiser cannot drop, so the guard page comes after a few thousand calls.

namespace zorvant::testing {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) inline int OverflowStack(int depth = 0) {
    volatile char room[1024];
    room[0] = static_cast<char>(depth);
    return OverflowStack(depth + 1) + room[0];
}
#pragma GCC diagnostic pop

} // namespace zorvant::testing
