#pragma once
// Fault signals in place of structured exceptions. A memory fault, a bus error, an arithmetic
// fault, an illegal instruction or a trap reaches one process-wide handler on the faulting thread,
// running on that thread's alternate stack so that a stack overflow can still be reported. The
// handler is expected to end the process; should it return, the process ends with exit code 1.

#include <cstdint>

namespace zorvant::platform {

// What the fault was, from the signal and its si_code.
enum class fault_kind {
    access_violation,
    stack_overflow,
    misaligned_access,
    in_page_error,
    int_divide_by_zero,
    int_overflow,
    float_divide_by_zero,
    float_overflow,
    float_underflow,
    float_inexact,
    float_subscript,
    float_invalid,
    float_other,
    illegal_instruction,
    privileged_instruction,
    breakpoint,
    single_step,
};

struct fault_info {
    int signal = 0;                // SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGTRAP
    int code = 0;                  // si_code
    const void *address = nullptr; // si_addr: the faulting address or instruction
    // The instruction the fault stopped at (the program counter of the signal context), which tells
    // whose code was running: for a jump into memory that holds no code, the address jumped to.
    const void *instruction = nullptr;
    bool stack_overflow = false; // a SIGSEGV at the guard of the thread's own stack
    fault_kind kind = fault_kind::access_violation;
};

fault_kind classify_fault(int signal, int code, bool stack_overflow) noexcept;

using fault_handler = void (*)(const fault_info &fault);

// Installs the handler for the five fault signals (replacing an earlier one) and an alternate
// stack on the calling thread. False when sigaction refuses.
bool install_fault_handlers(fault_handler handler) noexcept;

// Restores the default action of the five signals.
void remove_fault_handlers() noexcept;

bool fault_handlers_installed() noexcept;

// Gives the calling thread an alternate signal stack, freed when the thread ends, and records its
// stack bounds for telling a stack overflow from another memory fault. Threads that may fault call
// it once; calling it again does nothing.
bool install_alternate_signal_stack() noexcept;

// For a thread that started past start_thread (thread_owner.h), from a signal handler (SA_SIGINFO)
// that runs on it: maps an alternate signal stack and installs it, when the kernel says the thread has
// none, or one too small for the fault handler (whatever the thread's own records say: a clone may
// share another thread's). The stack goes into the handler's context too, since the return from a
// handler puts back the alternate stack the context holds. Async-signal-safe; null when the thread has
// one already or the system refused.
void *give_alternate_signal_stack_from_handler(void *context) noexcept;
// On that thread as it ends: frees the stack given while it is still the thread's alternate stack. Only
// the thread itself can tell: a runtime (a sanitizer's) may free whatever stack a thread has as it ends.
void release_given_alternate_signal_stack(void *stack) noexcept;

// The end of the process that a failure makes (a fault, a fatal error, an exit of plug-in code) is made
// by one thread, the first to claim it: true for that thread, also when it claims again; false for any
// other, which then waits for that end (wait_for_process_end). The process's orderly end waits too, in
// the last of its exit handlers, so that neither the failure's exit code 1 nor what it records is cut
// short by an exit of the main thread meanwhile. The first claim arms the hang guard. Safe in a signal
// handler.
bool claim_process_end() noexcept;
// Whether a thread other than the calling one claimed the end; safe in a signal handler.
bool process_end_claimed_elsewhere() noexcept;
[[noreturn]] void wait_for_process_end() noexcept;

// How long a claimed end may take: a thread that blocks while it ends the process (a lock held by the
// faulting code, a pipe nobody reads) must not keep the process alive.
inline constexpr unsigned kHangGuardSeconds = 10;

// Starts the hang guard's thread, which waits (with every signal blocked) until the guard is armed and
// then ends the process with exit code 1 once the seconds have passed. It is state that nothing put
// back at a check point touches: no interval timer, no signal. A limit shorter than an armed guard's
// seconds shortens it to that many milliseconds (for tests). Once per process; false when no thread
// can be started.
bool start_hang_guard(unsigned limit_milliseconds = kHangGuardSeconds * 1000) noexcept;

// Arms the guard, once: through the hang guard's thread where this process started it, else (before
// it, in a forked copy) with alarm(). Safe in a signal handler.
void arm_hang_guard(unsigned seconds) noexcept;

} // namespace zorvant::platform
