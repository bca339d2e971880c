/*
 * Holds the process-wide dispatcher slot and the registries for idle tasks, timers, keyed
 * registrations and shown messages, together with the main-thread hook. A call on the early-bound
 * dispatcher goes on to whatever fills the slot, and ends the process while no other dispatcher
 * does. Only the timers are guarded by a mutex; the rest relies on its callers not to use it from
 * several threads at once. The registries are built on first use, so static initialisers can
 * already add to them.
 */
#include "shared/system/TimerDispatch.h"

#include "diagnostics/log_line.h"
#include "shared/base/FatalExit.h"
#include "shared/base/StartupSteps.h"
#include "shared/base/TException.h"
#include "shared/system/TMilliSecondsStamp.h"
#include "shared/system/TThread.h"

#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <unordered_set>

namespace {

constexpr std::uintptr_t kMainThreadStateBit = 0x100000;
constexpr std::uint32_t kIdlePassBudgetMs = 40;

// The slot and the early-bound dispatcher that fills it. Made at the dispatcher's start-up rank, so the
// slot is filled before any ordinary initialiser could make an executor.
struct TTimerDispatcherSlot {
    TTimerDispatcherRef mCurrent;
    // Not counted: the slot's reference is the dispatcher's only one, as the start-up leaves it.
    TEarlyBoundTimerDispatcher *mEarlyBound = nullptr;

    TTimerDispatcherSlot() {
        mEarlyBound = new TEarlyBoundTimerDispatcher;
        // The same object goes in twice: as TForgetable it is held by count, as ITimerDispatcher
        // it is called. The interface pointer alone keeps nothing alive.
        mCurrent = {TPtr<TForgetable>(mEarlyBound), mEarlyBound};
        SRecordStartupStep(TStartupStep::kEarlyBoundTimerDispatcher);
    }
};

ZRV_STARTUP_STEP(1060) TTimerDispatcherSlot gTimerDispatcherSlot;

struct TIdleTasks {
    // A list, because erasing one entry leaves iterators to the others valid, which a running pass
    // depends on. It is declared before the cursors, whose initialisers call its end().
    std::list<TTimerCallback> mTasks;
    std::list<TTimerCallback>::iterator mCurrent = mTasks.end();
    std::list<TTimerCallback>::iterator mNext = mTasks.end();
    TIdleTaskMessageHook mMessageHook = nullptr;
};

TIdleTasks &IdleTasks() {
    static TIdleTasks tasks;
    return tasks;
}

struct TTimerEntry {
    TTimerCallback mCallback;
    std::int32_t mIntervalMs = 0;
};

struct TTimers {
    std::mutex mMutex;
    std::list<TTimerEntry> mEntries;
    // Changed together with mEntries under mMutex, so the two agree whenever the lock is free.
    std::int32_t mCount = 0;
    std::list<TTimerEntry>::iterator mCursor = mEntries.end();
};

TTimers &Timers() {
    static TTimers timers;
    return timers;
}

// A multimap, so one key can hold several callbacks, equal ones included.
std::multimap<TRegistrationKey, TTimerCallback> &Registrations() {
    static std::multimap<TRegistrationKey, TTimerCallback> registrations;
    return registrations;
}

std::unordered_set<const void *> &ShownMessages() {
    static std::unordered_set<const void *> messages = [] {
        std::unordered_set<const void *> set(16);
        set.max_load_factor(1.0f);
        return set;
    }();
    return messages;
}

bool gScopedResetFlag = false;

// A hook that does nothing stands in for null, so SRunMainThreadHook can call the pointer without
// a test.
void NoMainThreadHook(void *) {}
TMainThreadHook gMainThreadHook = &NoMainThreadHook;
void *gMainThreadHookArgument = nullptr;

void ShowIdleTaskMessage(const TException &exception) {
    if (IdleTasks().mMessageHook != nullptr) {
        IdleTasks().mMessageHook(exception);
        return;
    }
    zorvant::logging::openErrorLine() << exception.GetMessage();
}

} // namespace

void TEarlyBoundTimerDispatcher::AddTimer(std::int32_t intervalMs, const TTimerCallback &callback,
                                          std::intptr_t reserved) {
    ITimerDispatcher *current = gTimerDispatcherSlot.mCurrent.mInterface;
    // While this object itself fills the slot, forwarding would call this method again without
    // end. An empty slot is treated the same way.
    if (current == static_cast<ITimerDispatcher *>(this) || current == nullptr)
        SFatalExit();
    current->AddTimer(intervalMs, callback, reserved);
}

void TEarlyBoundTimerDispatcher::RemoveTimer(const TTimerCallback &callback) {
    ITimerDispatcher *current = gTimerDispatcherSlot.mCurrent.mInterface;
    if (current == static_cast<ITimerDispatcher *>(this) || current == nullptr)
        SFatalExit();
    current->RemoveTimer(callback);
}

TTimerDispatcherRef STimerDispatcher() { return gTimerDispatcherSlot.mCurrent; }

// An empty ref is accepted too; STimerDispatcher then answers one that tests false.
void SSetTimerDispatcher(const TTimerDispatcherRef &dispatcher) { gTimerDispatcherSlot.mCurrent = dispatcher; }

TEarlyBoundTimerDispatcher *SEarlyBoundTimerDispatcher() { return gTimerDispatcherSlot.mEarlyBound; }

// Duplicates are kept, and each entry is run. A task added during a pass is still reached in that
// pass, unless the last entry is the one running: the next position was then already fixed as the
// end.
void SAddIdleTask(const TTimerCallback &task) { IdleTasks().mTasks.push_back(task); }

void SRemoveIdleTask(const TTimerCallback &task) {
    auto &tasks = IdleTasks();
    for (auto it = tasks.mTasks.begin(); it != tasks.mTasks.end(); ++it) {
        if (!it->SameTimer(task))
            continue;
        // The cursors of a running pass must not keep pointing at the removed entry.
        if (tasks.mCurrent == it)
            tasks.mCurrent = tasks.mTasks.end();
        // The step to the successor has to come before the erase, while the iterator is still
        // valid. If A runs in the list A, B, C and removes B, the pass goes on with C.
        if (tasks.mNext == it)
            tasks.mNext = std::next(it);
        tasks.mTasks.erase(it);
        return;
    }
}

void SRunIdleTasks() {
    auto &tasks = IdleTasks();
    const TMilliSecondsStamp start;
    // Tested after a task returns, never during one, so a single slow task can overrun the budget.
    // At 40 ms the pass goes on, at 41 it stops.
    const auto pastDeadline = [&start] { return start.GetElapsedMs() > kIdlePassBudgetMs; };
    try {
        const auto first = tasks.mCurrent;
        const TTimerCallback firstTask = first != tasks.mTasks.end() ? *first : TTimerCallback{};
        if (first != tasks.mTasks.end()) {
            firstTask.mSecond(firstTask.mObject);
            if (pastDeadline())
                return;
        }
        for (auto it = tasks.mTasks.begin(); it != tasks.mTasks.end(); it = tasks.mNext) {
            // The successor is stored before the task runs, and the loop continues from mNext
            // instead of advancing the iterator, because the task may erase its own entry.
            // SRemoveIdleTask corrects mNext when the successor is the one removed.
            tasks.mNext = std::next(it);
            if (first != tasks.mTasks.end() && it->SameTimer(firstTask))
                continue;
            // A copy, so that the record stays valid when the task removes its entry. mSecond is
            // called without a test and must not be null; mFirst serves only to identify the task.
            const TTimerCallback task = *it;
            task.mSecond(task.mObject);
            if (pastDeadline())
                return;
        }
    } catch (const TException &exception) {
        // The handler lies outside the loop, so the tasks after the failing one are not run in
        // this pass. Exceptions of other types leave the function.
        ShowIdleTaskMessage(exception);
    }
}

void SSetIdleTaskMessageHook(TIdleTaskMessageHook hook) { IdleTasks().mMessageHook = hook; }

void SRegisterTimer(const TTimerCallback &callback, std::int32_t intervalMs) {
    auto &timers = Timers();
    std::lock_guard lock(timers.mMutex);
    // There is no check for duplicates: registering a callback twice counts 2 and takes two calls
    // of SRemoveTimer to undo.
    timers.mEntries.push_back({callback, intervalMs});
    ++timers.mCount;
}

void SRemoveTimer(const TTimerCallback &callback) {
    auto &timers = Timers();
    std::lock_guard lock(timers.mMutex);
    for (auto it = timers.mEntries.begin(); it != timers.mEntries.end(); ++it) {
        if (!it->mCallback.SameTimer(callback))
            continue;
        if (timers.mCursor == it)
            ++timers.mCursor;
        timers.mEntries.erase(it);
        --timers.mCount;
        return;
    }
}

std::int32_t SRegisteredTimerCount() {
    auto &timers = Timers();
    std::lock_guard lock(timers.mMutex);
    return timers.mCount;
}

void SAddRegistration(const TRegistrationKey &key, const TTimerCallback &callback) {
    Registrations().emplace(key, callback);
}

void SRemoveRegistrations(const TRegistrationKey &key) { Registrations().erase(key); }

std::int32_t SRegistrationCount(const TRegistrationKey &key) {
    return static_cast<std::int32_t>(Registrations().count(key));
}

// The address alone is compared, not the text. It has to be removed once the display ends, or a
// later message at the same address would count as already shown.
bool SAddShownMessage(const void *message) { return ShownMessages().insert(message).second; }

void SRemoveShownMessage(const void *message) { ShownMessages().erase(message); }

TScopeExit SScopedFlagReset() {
    const bool saved = gScopedResetFlag;
    gScopedResetFlag = false;
    // The guard carries the saved value itself, so nested guards restore correctly when they end
    // in reverse order.
    return TScopeExit([saved] { gScopedResetFlag = saved; });
}

bool SScopedResetFlag() { return gScopedResetFlag; }

void SSetMainThreadHook(TMainThreadHook hook, void *argument) {
    // Null brings back the hook that does nothing.
    gMainThreadHook = hook != nullptr ? hook : &NoMainThreadHook;
    gMainThreadHookArgument = argument;
}

void SRunMainThreadHook() {
    // Other bits do not matter: a state word of 0x100003 passes, 0x3 does not.
    if ((SGetThreadStateWord() & kMainThreadStateBit) == 0)
        return;
    // Made before the hook is called, so the flag is also restored when the hook throws.
    const TScopeExit restore = SScopedFlagReset();
    gMainThreadHook(gMainThreadHookArgument);
}
