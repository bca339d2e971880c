#include "platform/process_exit.h"

#include "platform/next_definition.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

namespace zorvant::platform {

namespace {

next_definition<void (*)(int)> gExit{"exit"};
next_definition<void (*)(int)> gQuickExit{"quick_exit"};

// Found before main: an exit on another thread while this one holds the dynamic loader's lock (in
// dlopen) must not wait for it.
[[maybe_unused]] const bool kExitsFoundBeforeMain = gExit.get() != nullptr && gQuickExit.get() != nullptr;

std::atomic<exit_observer> gExitObserver{nullptr};

void tell_exit_observer(int status, void *) {
    if (const exit_observer observer = gExitObserver.load()) {
        observer(status);
    }
}

void tell_quick_exit_observer() {
    if (const exit_observer observer = gExitObserver.load()) {
        observer(std::nullopt);
    }
}

} // namespace

void terminate_process(int exit_code) noexcept {
    ::syscall(SYS_exit_group, exit_code);
    __builtin_trap();
}

void library_exit(int exit_code) noexcept {
    if (const auto function = gExit.get()) {
        function(exit_code);
    }
    terminate_process(exit_code);
}

void library_quick_exit(int exit_code) noexcept {
    if (const auto function = gQuickExit.get()) {
        function(exit_code);
    }
    terminate_process(exit_code);
}

bool observe_process_exits(exit_observer observer) noexcept {
    exit_observer none = nullptr;
    if (!gExitObserver.compare_exchange_strong(none, observer)) {
        return none == observer;
    }
    // on_exit rather than atexit: its handlers learn the exit status.
    return ::on_exit(&tell_exit_observer, nullptr) == 0 && std::at_quick_exit(&tell_quick_exit_observer) == 0;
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
