// The end of a fault on a thread as the application sets it up (crash handling with the application
// environment's FatalError, the fault lines' routes): from the fault to the exit hook nothing is
// allocated, so that a fault inside malloc (the heap's lock held) or while exit destroys the heap's
// objects does not hold or break the end.

#include "appenv/ApplicationSetup.h"
#include "appenv/Messages.h"
#include "appenv/ThreadState.h"
#include "diagnostics/crash_handling.h"
#include "shared/base/FatalExit.h"
#include "support/counted_allocations.h"
#include "support/fault_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <unistd.h>

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

namespace {

// Through a member of a null pointer rather than null itself, which the undefined-behaviour sanitizer
// would report before the fault happens.
[[gnu::noinline]] void writeIntoTheNullPage() {
    volatile std::uintptr_t nullMember = 16;
    *reinterpret_cast<volatile int *>(nullMember) = 1;
}

// Where the exit hook ends the process: with 40 when the faulting thread allocated nothing.
void exitWithTheAllocationCount() { _exit(zorvant::testing::gCountedAllocations.load() == 0 ? 40 : 41); }

} // namespace

// The thread holds the main thread's state, so that FatalError writes its reason line too.
TEST(FaultPathAllocations, FromTheFaultToTheExitHookNothingIsAllocated) {
    EXPECT_EXIT(
        {
            SInstallAppEnvHooks();
            SInstallCrashHandling();
            SPrepareFatalError();
            zorvant::testing::RouteFaultLinesToStderr({"dev", "uncond-default"});
            SSetExitHook(&exitWithTheAllocationCount);
            std::thread faulting([] {
                SSetThreadState(kMainThreadState);
                zorvant::testing::tCountAllocations = true;
                writeIntoTheNullPage();
            });
            faulting.join();
        },
        ::testing::ExitedWithCode(40),
        "Windows Exception: EXCEPTION_ACCESS_VIOLATION\nException: Fatal Error: Unhandled exception");
}

#endif
