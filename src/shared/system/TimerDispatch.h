#pragma once
// Timer dispatch: the interface through which executors ask for periodic ticks, the early-bound
// dispatcher that fills the process-wide slot from static initialisation on, and the registries that
// the framework keeps for a dispatcher (idle tasks, timers, keyed registrations).
//
// This program installs no dispatcher of its own: the slot keeps the early-bound one, whose operations
// end the process, so that a job that would need ticks never waits for ticks that cannot come.

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/base/TScopeExit.h"

#include <cstdint>
#include <utility>

// How a timer or an idle task is added and removed. Two records name the same timer when they have the
// same first function and the same object.
struct TTimerCallback {
    using TFunction = void (*)(void *object);
    TFunction mFirst = nullptr;
    TFunction mSecond = nullptr;
    void *mObject = nullptr;

    bool SameTimer(const TTimerCallback &other) const noexcept {
        return mFirst == other.mFirst && mObject == other.mObject;
    }
};

class ITimerDispatcher {
public:
    virtual void AddTimer(std::int32_t intervalMs, const TTimerCallback &callback, std::intptr_t reserved) = 0;
    virtual void RemoveTimer(const TTimerCallback &callback) = 0;

protected:
    ~ITimerDispatcher() = default;
};

// A dispatcher held by count: the object keeps it alive, the interface is what callers use.
struct TTimerDispatcherRef {
    TPtr<TForgetable> mObject;
    ITimerDispatcher *mInterface = nullptr;

    explicit operator bool() const noexcept { return mInterface != nullptr; }
};

// Forwards both operations to the dispatcher that fills the process-wide slot; while that is still this
// one, the call ends the process (SFatalExit).
class TEarlyBoundTimerDispatcher : public TForgetable, public ITimerDispatcher {
public:
    void AddTimer(std::int32_t intervalMs, const TTimerCallback &callback, std::intptr_t reserved) override;
    void RemoveTimer(const TTimerCallback &callback) override;
};

// A counted copy of the process-wide slot.
TTimerDispatcherRef STimerDispatcher();
// Refills the slot. Only a process that brings a real dispatcher calls it (tests do).
void SSetTimerDispatcher(const TTimerDispatcherRef &dispatcher);
// The early-bound dispatcher made at start-up; alive while it fills the slot or something holds it.
TEarlyBoundTimerDispatcher *SEarlyBoundTimerDispatcher();

// The idle tasks: each pass runs the tasks' second functions for at most about 40 ms. A TException that
// escapes a task ends the pass and goes to the idle-task message hook.
void SAddIdleTask(const TTimerCallback &task);
// Removes the task; a task may remove itself while it runs.
void SRemoveIdleTask(const TTimerCallback &task);
void SRunIdleTasks();
class TException;
using TIdleTaskMessageHook = void (*)(const TException &exception);
// The application environment shows the message to the user; until it installs its hook the message is
// logged as an error line.
void SSetIdleTaskMessageHook(TIdleTaskMessageHook hook);

// The timers a dispatcher keeps, under their own lock.
void SRegisterTimer(const TTimerCallback &callback, std::int32_t intervalMs);
// Removes the first timer that is the same as the callback.
void SRemoveTimer(const TTimerCallback &callback);
std::int32_t SRegisteredTimerCount();

// Registrations keyed by a pair of pointers.
using TRegistrationKey = std::pair<const void *, const void *>;
void SAddRegistration(const TRegistrationKey &key, const TTimerCallback &callback);
// Erases every registration of the key.
void SRemoveRegistrations(const TRegistrationKey &key);
std::int32_t SRegistrationCount(const TRegistrationKey &key);

// The set of messages being shown, against showing one again from within its own display. Add answers
// false when the address is already there.
bool SAddShownMessage(const void *message);
void SRemoveShownMessage(const void *message);

// Saves the process-wide flag, clears it, and gives it back when the guard ends.
TScopeExit SScopedFlagReset();
bool SScopedResetFlag();

// Runs the process-wide main-thread hook when the calling thread is the main thread (bit 0x100000 of its
// state word), with the flag of SScopedFlagReset cleared meanwhile. The initial hook does nothing.
using TMainThreadHook = void (*)(void *argument);
void SSetMainThreadHook(TMainThreadHook hook, void *argument);
void SRunMainThreadHook();
