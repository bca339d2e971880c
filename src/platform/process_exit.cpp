#include "platform/process_exit.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zorvant::platform {

namespace {

using exit_function = void (*)(int);

// The next definition after the program's own: the C library's.
exit_function library_function(std::atomic<exit_function> &found, const char *name) noexcept {
    exit_function function = found.load(std::memory_order_acquire);
    if (function == nullptr) {
        function = reinterpret_cast<exit_function>(dlsym(RTLD_NEXT, name));
        found.store(function, std::memory_order_release);
    }
    return function;
}

std::atomic<exit_function> gExit{nullptr};
std::atomic<exit_function> gQuickExit{nullptr};

// Found before main: an exit on another thread while this one holds the dynamic loader's lock (in
// dlopen) must not wait for it.
[[maybe_unused]] const bool kFoundEarly =
    library_function(gExit, "exit") != nullptr && library_function(gQuickExit, "quick_exit") != nullptr;

} // namespace

void terminate_process(int exit_code) noexcept {
    ::syscall(SYS_exit_group, exit_code);
    __builtin_trap();
}

void library_exit(int exit_code) noexcept {
    if (const exit_function function = library_function(gExit, "exit")) {
        function(exit_code);
    }
    terminate_process(exit_code);
}

void library_quick_exit(int exit_code) noexcept {
    if (const exit_function function = library_function(gQuickExit, "quick_exit")) {
        function(exit_code);
    }
    terminate_process(exit_code);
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
