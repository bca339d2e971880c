#include "platform/process_exit.h"

#include <cstdlib>
#include <unistd.h>

namespace zorvant::platform {

void terminate_process(int exit_code) noexcept {
    ::_exit(exit_code);
    __builtin_trap();
}

void force_access_violation() noexcept {
    // The pointer is volatile so the compiler cannot see a null dereference, which it would turn
    // into a trap instruction (SIGILL) instead of the memory fault crash handling expects; the
    // store is volatile so it is not dropped as dead before abort().
    volatile int *volatile address = nullptr;
    *address = 0;
    std::abort();
}

} // namespace zorvant::platform
