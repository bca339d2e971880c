#include "platform/signals.h"
#include "support/overflow_stack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

using zorvant::platform::fault_info;

// Through a member of a null pointer rather than null itself, which the undefined-behaviour sanitizer
// would report before the fault happens.
__attribute__((noinline)) void write_into_null_page() {
    volatile std::uintptr_t null_member = 16;
    *reinterpret_cast<volatile int *>(null_member) = 1;
}

void report_and_exit(const fault_info &fault) {
    std::fprintf(stderr, "signal %d overflow %d\n", fault.signal, fault.stack_overflow ? 1 : 0);
    _exit(3);
}

// Whether the instruction the fault stopped at lies in write_into_null_page's code.
void report_instruction_and_exit(const fault_info &fault) {
    const auto begin = reinterpret_cast<std::uintptr_t>(&write_into_null_page);
    const auto instruction = reinterpret_cast<std::uintptr_t>(fault.instruction);
    std::fprintf(stderr, "in the writer %d\n", instruction >= begin && instruction < begin + 512 ? 1 : 0);
    _exit(3);
}

void hang(const fault_info &) {
    zorvant::platform::arm_hang_guard(1);
    for (;;) {
        pause();
    }
}

TEST(FaultSignals, NullDereferenceReachesTheHandler) {
    EXPECT_EXIT(
        {
            zorvant::platform::install_fault_handlers(report_and_exit);
            write_into_null_page();
        },
        testing::ExitedWithCode(3), "signal 11 overflow 0");
}

TEST(FaultSignals, TheFaultingInstructionIsReported) {
    EXPECT_EXIT(
        {
            zorvant::platform::install_fault_handlers(report_instruction_and_exit);
            write_into_null_page();
        },
        testing::ExitedWithCode(3), "in the writer 1");
}

TEST(FaultSignals, StackOverflowIsReportedOnTheAlternateStack) {
    EXPECT_EXIT(
        {
            zorvant::platform::install_fault_handlers(report_and_exit);
            zorvant::testing::OverflowStack();
        },
        testing::ExitedWithCode(3), "signal 11 overflow 1");
}

TEST(FaultSignals, ArithmeticFaultReachesTheHandler) {
    EXPECT_EXIT(
        {
            zorvant::platform::install_fault_handlers(report_and_exit);
            std::raise(SIGFPE);
        },
        testing::ExitedWithCode(3), "signal 8");
}

TEST(FaultSignals, HandlerThatHangsIsEndedByTheGuard) {
    EXPECT_EXIT(
        {
            zorvant::platform::install_fault_handlers(hang);
            write_into_null_page();
        },
        testing::ExitedWithCode(1), "");
}

TEST(FaultSignals, RemovedHandlersRestoreTheDefault) {
    EXPECT_EXIT(
        {
            zorvant::platform::install_fault_handlers(report_and_exit);
            zorvant::platform::remove_fault_handlers();
            EXPECT_FALSE(zorvant::platform::fault_handlers_installed());
            write_into_null_page();
        },
        testing::KilledBySignal(SIGSEGV), "");
}

} // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

// This test program's own malloc, calloc and realloc count the allocations of a thread that asks
// for it: a fault handler that allocates blocks for good when the thread faulted inside malloc,
// holding the heap's lock. The sanitizers bring allocators of their own, which these would bypass.
extern "C" void *__libc_malloc(std::size_t size);
extern "C" void *__libc_calloc(std::size_t count, std::size_t size);
extern "C" void *__libc_realloc(void *memory, std::size_t size);

namespace {

thread_local bool tCountAllocations = false;
std::atomic<int> gCountedAllocations{0};

void count_allocation() {
    if (tCountAllocations) {
        gCountedAllocations.fetch_add(1);
    }
}

void exit_with_allocation_count(const fault_info &) { _exit(gCountedAllocations.load() == 0 ? 40 : 41); }

} // namespace

extern "C" void *malloc(std::size_t size) noexcept {
    count_allocation();
    return __libc_malloc(size);
}

extern "C" void *calloc(std::size_t count, std::size_t size) noexcept {
    count_allocation();
    return __libc_calloc(count, size);
}

extern "C" void *realloc(void *memory, std::size_t size) noexcept {
    count_allocation();
    return __libc_realloc(memory, size);
}

// A thread that never used the handler's per-thread record before faults: the handler's path up to
// the observer (exit code 40) allocates nothing.
TEST(FaultSignals, TheHandlerAllocatesNothingOnAThreadThatFaultsForTheFirstTime) {
    EXPECT_EXIT(
        {
            zorvant::platform::install_fault_handlers(&exit_with_allocation_count);
            std::thread faulting([] {
                tCountAllocations = true;
                write_into_null_page();
            });
            faulting.join();
        },
        ::testing::ExitedWithCode(40), "");
}

#endif
