#include "platform/signals.h"
#include "support/overflow_stack.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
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
