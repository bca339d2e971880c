#include "platform/process_exit.h"
#include "platform/signals.h"
#include "support/counted_allocations.h"
#include "support/overflow_stack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <sys/time.h>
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

// Whether the thread of this process waits in pause(), as the ends that wait for a claimed end do.
bool waits_in_pause(pid_t thread) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long call = -1;
#if defined(SYS_pause)
    return file >> call && call == SYS_pause;
#else
    return file >> call && call == SYS_ppoll;
#endif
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

void block_forever(const fault_info &) {
    for (;;) {
        pause();
    }
}

// What the process guard does at every check point: no interval timer survives it. Gives up after a
// minute with exit code 7, so that a guard that never fires fails the test instead of hanging it.
[[noreturn]] void stop_the_interval_timers_again_and_again() {
    for (int i = 0; i < 60000; ++i) {
        itimerval none{};
        setitimer(ITIMER_REAL, &none, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    _exit(7);
}

// A handler that blocks on another thread while the main thread stops every interval timer: the hang
// guard's thread, which no timer reset reaches, ends the process with exit code 1.
TEST(FaultSignals, AHandlerThatBlocksIsEndedByTheHangGuardsThreadWhateverTheTimers) {
    EXPECT_EXIT(
        {
            zorvant::platform::start_hang_guard(100);
            zorvant::platform::install_fault_handlers(block_forever);
            std::thread([] { write_into_null_page(); }).detach();
            stop_the_interval_timers_again_and_again();
        },
        testing::ExitedWithCode(1), "");
}

// The end that another thread claimed is not cut short by the main thread's exit, which waits for it
// in its last exit handler: the claiming thread's code is the process's.
TEST(FaultSignals, TheOrderlyEndWaitsForAnEndAnotherThreadClaimed) {
    EXPECT_EXIT(
        {
            const pid_t main_thread = gettid();
            std::atomic<bool> claimed{false};
            std::thread([&] {
                EXPECT_TRUE(zorvant::platform::claim_process_end());
                claimed.store(true);
                for (int i = 0; i < 60000 && !waits_in_pause(main_thread); ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                zorvant::platform::terminate_process(3);
            }).detach();
            while (!claimed.load()) {
                std::this_thread::yield();
            }
            EXPECT_FALSE(zorvant::platform::claim_process_end());
            std::exit(0);
        },
        testing::ExitedWithCode(3), "");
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

namespace {

using zorvant::testing::gCountedAllocations;
using zorvant::testing::tCountAllocations;

void exit_with_allocation_count(const fault_info &) { _exit(gCountedAllocations.load() == 0 ? 40 : 41); }

} // namespace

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
