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
    // The pointer itself is volatile, so the compiler can neither know the address nor drop the
    // store, which is volatile too, as dead before abort().
    volatile int *volatile unmapped = reinterpret_cast<volatile int *>(std::uintptr_t{0x10});
    *unmapped = 0;
    std::abort();
}

} // namespace zorvant::platform
