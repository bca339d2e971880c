/*
 * Checks the timer dispatcher slot, the idle task list, the registries for timers, registrations
 * and shown messages, and the main thread hook. The callbacks append to a global log that the
 * tests clear first and compare afterwards. The lists and hooks outlive a test, so what is added
 * must be removed again before the next one.
 */
#include "shared/system/TimerDispatch.h"

#include "shared/base/StartupSteps.h"
#include "shared/base/TException.h"
#include "shared/system/TThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(TimerDispatch, TheSlotHoldsTheEarlyBoundDispatcherFromStartUp) {
    const TTimerDispatcherRef slot = STimerDispatcher();
    ASSERT_TRUE(slot);
    // The cast brings both sides to the same base type, so the comparison is about object
    // identity.
    EXPECT_EQ(slot.mObject.Get(), static_cast<TForgetable *>(SEarlyBoundTimerDispatcher()));
    EXPECT_EQ(slot.mObject->GetReferenceCount(), 2); // the slot's and this copy
    EXPECT_NE(dynamic_cast<TEarlyBoundTimerDispatcher *>(slot.mObject.Get()), nullptr);
    const auto &record = SStartupRecord();
    EXPECT_NE(std::find(record.begin(), record.end(), TStartupStep::kEarlyBoundTimerDispatcher), record.end());
}

TEST(TimerDispatchDeathTest, TheEarlyBoundDispatcherAloneEndsTheProcess) {
    // The call runs in a child process, since it is expected to exit with status 1.
    EXPECT_EXIT(STimerDispatcher().mInterface->RemoveTimer({}), ::testing::ExitedWithCode(1), "");
}

std::vector<std::string> gRun;

void RunA(void *) { gRun.push_back("a"); }
// The 50 ms are meant to use up the time allowed for one idle pass.
void RunSlow(void *) {
    gRun.push_back("slow");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}
// Removes its own entry while the pass is still going through the list; the triple must equal the
// one that was added.
void RunSelfRemoving(void *object) {
    gRun.push_back("self");
    SRemoveIdleTask({&RunSelfRemoving, &RunSelfRemoving, object});
}
void RunThrowing(void *) { throw TException(TText("idle failed")); }

TEST(TimerDispatch, IdlePassesRunTasksInOrderAndStopAfterTheirBudget) {
    gRun.clear();
    const TTimerCallback self{&RunSelfRemoving, &RunSelfRemoving, nullptr};
    const TTimerCallback a{&RunA, &RunA, nullptr};
    SAddIdleTask(self);
    SAddIdleTask(a);
    SRunIdleTasks();
    SRunIdleTasks();
    // The first pass runs both tasks, and a must not be skipped by the removal before it. The
    // second finds a alone.
    EXPECT_EQ(gRun, (std::vector<std::string>{"self", "a", "a"}));
    SRemoveIdleTask(a);

    gRun.clear();
    const TTimerCallback slow{&RunSlow, &RunSlow, nullptr};
    SAddIdleTask(slow);
    SAddIdleTask(a);
    SRunIdleTasks();
    // The slow task is not interrupted, but a has to wait for a later pass.
    EXPECT_EQ(gRun, (std::vector<std::string>{"slow"}));
    SRemoveIdleTask(slow);
    SRemoveIdleTask(a);
}

std::string gShownMessage;
void Show(const TException &exception) { gShownMessage = exception.GetMessage().ToStdString(); }

TEST(TimerDispatch, AnExceptionEndsTheIdlePassAndIsShown) {
    gRun.clear();
    SSetIdleTaskMessageHook(&Show);
    const TTimerCallback failing{&RunThrowing, &RunThrowing, nullptr};
    const TTimerCallback a{&RunA, &RunA, nullptr};
    SAddIdleTask(failing);
    SAddIdleTask(a);
    SRunIdleTasks();
    EXPECT_EQ(gShownMessage, "idle failed");
    // The exception ends the pass before a, yet does not leave SRunIdleTasks. The failing task is
    // still removed explicitly below.
    EXPECT_TRUE(gRun.empty());
    SRemoveIdleTask(failing);
    SRemoveIdleTask(a);
    SSetIdleTaskMessageHook(nullptr);
}

TEST(TimerDispatch, RegistriesRemoveWhatMatches) {
    int object = 0;
    SRegisterTimer({&RunA, &RunSlow, &object}, 10);
    SRegisterTimer({&RunA, &RunA, &object}, 10);
    // Matching uses the first function and the object and ignores the second function. One call
    // removes one entry, so the second matching timer remains.
    SRemoveTimer({&RunA, nullptr, &object});
    EXPECT_EQ(SRegisteredTimerCount(), 1);
    // RunSlow was registered only as a second function, so nothing matches.
    SRemoveTimer({&RunSlow, nullptr, &object});
    EXPECT_EQ(SRegisteredTimerCount(), 1);
    SRemoveTimer({&RunA, nullptr, &object});
    EXPECT_EQ(SRegisteredTimerCount(), 0);

    const TRegistrationKey key{&object, nullptr};
    SAddRegistration(key, {});
    SAddRegistration(key, {});
    SAddRegistration({nullptr, &object}, {});
    // Both entries under this key go at once, while the one with the two pointers swapped stays.
    SRemoveRegistrations(key);
    EXPECT_EQ(SRegistrationCount(key), 0);
    EXPECT_EQ(SRegistrationCount({nullptr, &object}), 1);

    EXPECT_TRUE(SAddShownMessage(&object));
    // An object already present is refused, and can be added again after its removal.
    EXPECT_FALSE(SAddShownMessage(&object));
    SRemoveShownMessage(&object);
    EXPECT_TRUE(SAddShownMessage(&object));
    SRemoveShownMessage(&object);
}

// Starts true, so a false afterwards must have been read inside the hook.
bool gFlagInHook = true;
void Hook(void *argument) {
    *static_cast<int *>(argument) += 1;
    gFlagInHook = SScopedResetFlag();
}

TEST(TimerDispatch, TheMainThreadHookRunsOnlyOnTheMainThreadWithTheFlagCleared) {
    int calls = 0;
    SSetMainThreadHook(&Hook, &calls);
    const std::uintptr_t saved = SGetThreadStateWord();
    // With a state word of 0 the hook must not run; with 0x100500 below it does.
    SSetThreadStateWord(0);
    SRunMainThreadHook();
    EXPECT_EQ(calls, 0);
    SSetThreadStateWord(0x100500);
    SRunMainThreadHook();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(gFlagInHook);
    SSetThreadStateWord(saved);
    // The hook holds the address of the local counter, so it is removed before the test returns.
    SSetMainThreadHook(nullptr, nullptr);
}

} // namespace
