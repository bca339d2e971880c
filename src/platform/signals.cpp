#include "platform/signals.h"

#include "platform/process_exit.h"
#include "platform/thread_id.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <ctime>
#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <ucontext.h>
#include <unistd.h>

namespace zorvant::platform {
namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

// The handler makes its lines in buffers on this stack, which need more room than SIGSTKSZ.
constexpr std::size_t kAlternateStackSize = 256 * 1024;

std::atomic<fault_handler> gHandler{nullptr};
std::atomic<bool> gInstalled{false};
// The kernel's id of the thread that claimed the process's end; 0 while none did.
std::atomic<std::uint32_t> gEndClaimer{0};

// Trivially destructible, so that the first use of it on a thread (in the fault handler, too) needs
// no registration of a destructor, which allocates: a thread that faults inside malloc would block
// in the handler. The alternate stack goes with the thread through a key's destructor instead.
struct thread_stack {
    void *alternate = nullptr;
    std::uintptr_t low = 0; // lowest usable address of the thread's own stack
    std::uintptr_t guard = 0;
};

thread_local thread_stack tStack;
thread_local bool tInHandler = false;

// The hang guard: its thread waits on the semaphore for an armed deadline (milliseconds of the
// monotonic clock, 0 while unarmed), which a later arm may only bring forward.
sem_t gHangGuardWake;
std::atomic<int> gHangGuardProcess{0};
std::atomic<std::int64_t> gHangGuardDeadline{0};
std::atomic<unsigned> gHangGuardLimit{0};
constexpr std::size_t kHangGuardStackSize = 128 * 1024;

std::int64_t monotonic_milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void on_alarm(int) { terminate_process(1); }

void *watch_for_hang(void *) {
    for (;;) {
        const std::int64_t deadline = gHangGuardDeadline.load();
        if (deadline == 0) {
            sem_wait(&gHangGuardWake);
            continue;
        }
        const timespec at{static_cast<time_t>(deadline / 1000), static_cast<long>(deadline % 1000) * 1000000L};
        if (sem_clockwait(&gHangGuardWake, CLOCK_MONOTONIC, &at) != 0 && errno == ETIMEDOUT &&
            monotonic_milliseconds() >= gHangGuardDeadline.load()) {
            terminate_process(1);
        }
    }
}

// The orderly end waits for an end that a failing thread claimed (registered ahead of every static
// destructor of the program, so that it runs after them, as the last of the exit handlers).
void wait_for_a_claimed_end(int, void *) {
    if (process_end_claimed_elsewhere()) {
        wait_for_process_end();
    }
}

__attribute__((constructor(101))) void wait_for_claimed_ends_at_exit() { ::on_exit(&wait_for_a_claimed_end, nullptr); }

void free_alternate_stack(void *memory) {
    stack_t disable{};
    disable.ss_flags = SS_DISABLE;
    sigaltstack(&disable, nullptr);
    munmap(memory, kAlternateStackSize);
    tStack.alternate = nullptr;
}

pthread_key_t gAlternateStackKey;
pthread_once_t gAlternateStackKeyOnce = PTHREAD_ONCE_INIT;
bool gAlternateStackKeyMade = false;

void make_alternate_stack_key() {
    gAlternateStackKeyMade = pthread_key_create(&gAlternateStackKey, &free_alternate_stack) == 0;
}

bool is_stack_overflow(const siginfo_t *info) {
    if (info->si_signo != SIGSEGV || tStack.low == 0) {
        return false;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const std::uintptr_t margin = tStack.guard + 64 * 1024;
    return address + margin >= tStack.low && address < tStack.low + 64 * 1024;
}

const void *faulting_instruction(const void *context) {
    if (context == nullptr) {
        return nullptr;
    }
    const auto *state = static_cast<const ucontext_t *>(context);
#if defined(__x86_64__)
    return reinterpret_cast<const void *>(state->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void *>(state->uc_mcontext.pc);
#else
    (void)state;
    return nullptr;
#endif
}

void on_fault(int signal, siginfo_t *info, void *context) {
    if (tInHandler) {
        // A fault while reporting a fault: nothing more can be said safely.
        terminate_process(1);
    }
    tInHandler = true;
    if (!claim_process_end()) {
        wait_for_process_end();
    }
    fault_info fault;
    fault.signal = signal;
    fault.code = info->si_code;
    fault.address = info->si_addr;
    fault.instruction = faulting_instruction(context);
    fault.stack_overflow = is_stack_overflow(info);
    fault.kind = classify_fault(signal, info->si_code, fault.stack_overflow);
    if (const fault_handler handler = gHandler.load()) {
        handler(fault);
    }
    terminate_process(1);
}

} // namespace

fault_kind classify_fault(int signal, int code, bool stack_overflow) noexcept {
    switch (signal) {
    case SIGSEGV:
        return stack_overflow ? fault_kind::stack_overflow : fault_kind::access_violation;
    case SIGBUS:
        return code == BUS_ADRALN ? fault_kind::misaligned_access : fault_kind::in_page_error;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV:
            return fault_kind::int_divide_by_zero;
        case FPE_INTOVF:
            return fault_kind::int_overflow;
        case FPE_FLTDIV:
            return fault_kind::float_divide_by_zero;
        case FPE_FLTOVF:
            return fault_kind::float_overflow;
        case FPE_FLTUND:
            return fault_kind::float_underflow;
        case FPE_FLTRES:
            return fault_kind::float_inexact;
        case FPE_FLTSUB:
            return fault_kind::float_subscript;
        case FPE_FLTINV:
            return fault_kind::float_invalid;
        default:
            return fault_kind::float_other;
        }
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? fault_kind::privileged_instruction
                                                        : fault_kind::illegal_instruction;
    case SIGTRAP:
        return code == TRAP_TRACE ? fault_kind::single_step : fault_kind::breakpoint;
    default:
        return fault_kind::access_violation;
    }
}

bool install_alternate_signal_stack() noexcept {
    if (tStack.alternate != nullptr) {
        return true;
    }
    pthread_once(&gAlternateStackKeyOnce, &make_alternate_stack_key);
    if (!gAlternateStackKeyMade) {
        return false;
    }
    void *memory = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return false;
    }
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, kAlternateStackSize);
        return false;
    }
    if (pthread_setspecific(gAlternateStackKey, memory) != 0) {
        free_alternate_stack(memory);
        return false;
    }
    tStack.alternate = memory;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void *address = nullptr;
        std::size_t size = 0;
        std::size_t guard = 0;
        if (pthread_attr_getstack(&attributes, &address, &size) == 0) {
            tStack.low = reinterpret_cast<std::uintptr_t>(address);
        }
        if (pthread_attr_getguardsize(&attributes, &guard) == 0) {
            tStack.guard = guard;
        }
        pthread_attr_destroy(&attributes);
    }
    return true;
}

// By system call: a sanitizer runtime's own mmap and sigaltstack would run on a thread that it may not
// have set up yet (the signal can come while the thread starts).
void *give_alternate_signal_stack_from_handler(void *context) noexcept {
    stack_t current{};
    // One too small for the handler (a sanitizer runtime gives each thread one) is replaced.
    if (context == nullptr || syscall(SYS_sigaltstack, nullptr, &current) != 0 ||
        ((current.ss_flags & SS_DISABLE) == 0 && current.ss_size >= kAlternateStackSize)) {
        return nullptr;
    }
    const long mapped =
        syscall(SYS_mmap, nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped < 0 && mapped > -4096) {
        return nullptr;
    }
    void *memory = reinterpret_cast<void *>(mapped);
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackSize;
    if (syscall(SYS_sigaltstack, &stack, nullptr) != 0) {
        syscall(SYS_munmap, memory, kAlternateStackSize);
        return nullptr;
    }
    static_cast<ucontext_t *>(context)->uc_stack = stack;
    return memory;
}

void release_given_alternate_signal_stack(void *stack) noexcept {
    stack_t current{};
    if (stack == nullptr || syscall(SYS_sigaltstack, nullptr, &current) != 0 || current.ss_sp != stack ||
        (current.ss_flags & SS_DISABLE) != 0) {
        return;
    }
    stack_t disable{};
    disable.ss_flags = SS_DISABLE;
    if (syscall(SYS_sigaltstack, &disable, nullptr) == 0) {
        syscall(SYS_munmap, stack, kAlternateStackSize);
    }
}

bool install_fault_handlers(fault_handler handler) noexcept {
    gHandler.store(handler);
    install_alternate_signal_stack();
    struct sigaction action {};
    action.sa_sigaction = on_fault;
    // SA_NODEFER lets a fault inside the handler reach it again, where it ends the process at once
    // instead of being blocked and killing the process with the signal.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFaultSignals) {
        if (sigaction(signal, &action, nullptr) != 0) {
            return false;
        }
    }
    gInstalled.store(true);
    return true;
}

void remove_fault_handlers() noexcept {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFaultSignals) {
        sigaction(signal, &action, nullptr);
    }
    gInstalled.store(false);
}

bool fault_handlers_installed() noexcept { return gInstalled.load(); }

bool claim_process_end() noexcept {
    const std::uint32_t self = current_thread_id();
    std::uint32_t claimer = 0;
    if (gEndClaimer.compare_exchange_strong(claimer, self)) {
        arm_hang_guard(kHangGuardSeconds);
        return true;
    }
    return claimer == self;
}

bool process_end_claimed_elsewhere() noexcept {
    const std::uint32_t claimer = gEndClaimer.load();
    return claimer != 0 && claimer != current_thread_id();
}

void wait_for_process_end() noexcept {
    // The claiming thread ends the process, or the hang guard does.
    for (;;) {
        pause();
    }
}

bool start_hang_guard(unsigned limit_milliseconds) noexcept {
    if (gHangGuardProcess.load() == getpid()) {
        return true;
    }
    if (sem_init(&gHangGuardWake, 0, 0) != 0) {
        return false;
    }
    gHangGuardLimit.store(limit_milliseconds);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return false;
    }
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, kHangGuardStackSize);
    // Started with every signal blocked, which it keeps: no signal of plug-in code runs on it or cuts
    // its wait short.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, &watch_for_hang, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy(&attributes);
    if (started) {
        pthread_setname_np(thread, "Hang Guard");
        gHangGuardProcess.store(getpid());
    }
    return started;
}

void arm_hang_guard(unsigned seconds) noexcept {
    std::int64_t milliseconds = static_cast<std::int64_t>(seconds) * 1000;
    if (const unsigned limit = gHangGuardLimit.load(); limit > 0 && limit < milliseconds) {
        milliseconds = limit;
    }
    const std::int64_t deadline = monotonic_milliseconds() + milliseconds;
    std::int64_t armed = gHangGuardDeadline.load();
    do {
        if (armed != 0 && armed <= deadline) {
            return;
        }
    } while (!gHangGuardDeadline.compare_exchange_weak(armed, deadline));
    if (gHangGuardProcess.load() == getpid()) {
        sem_post(&gHangGuardWake);
        return;
    }
    struct sigaction action {};
    action.sa_handler = on_alarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    itimerval timer{};
    timer.it_value.tv_sec = static_cast<time_t>(milliseconds / 1000);
    timer.it_value.tv_usec = static_cast<suseconds_t>(milliseconds % 1000) * 1000;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

} // namespace zorvant::platform
