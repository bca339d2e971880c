#include "platform/process_exit.h"

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace zorvant::platform {

void terminate_process(int exit_code) noexcept {
    ::_exit(exit_code);
    __builtin_trap();
}

void force_access_violation() noexcept {
    // An address in the first page, which Linux never maps (vm.mmap_min_addr), rather than null:
    // the compiler would turn a visible null store into a trap instruction (SIGILL) and the
    // undefined-behaviour checker would stop at it, where crash handling must see a memory fault.
    // Both the pointer and the store are volatile so neither is folded away before abort().
    volatile std::uintptr_t unmapped = 0x10;
    *reinterpret_cast<volatile int *>(unmapped) = 0;
    std::abort();
}

} // namespace zorvant::platform
