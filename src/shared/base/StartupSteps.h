#pragma once
// The start-up steps that run before the entry point, in their fixed order, and the record of the steps
// as they ran.
//
// On Linux the initialisers of the program's globals run in the order of the linked objects, and the
// linker places the higher layers first: the plain order would be the reverse of what the layers need.
// Each step therefore carries its rank as the initialisation priority of the global that performs it
// (ZRV_STARTUP_STEP), so that the steps run in the order below whatever the link order, each from the
// layer that owns it, and none of them links upward.
//
// A step's global must live in the source file its readers use, or the linker drops it together with an
// otherwise unused object file.
//
// Prioritised initialisers run before every ordinary one: a step may only use what is constant-
// initialised or made on first use (function-local statics), never another file's ordinary globals.

#include <cstdint>
#include <vector>

enum class TStartupStep : std::int32_t {
    // The shared empty string buffer and the per-thread state word: constant-initialised on this
    // platform (a constinit buffer, a thread_local word), so they are in place before any step runs.
    kEmptyStringBuffer = 1010,
    kThreadStateSlot = 1020,
    kRegisteredTexts = 1030,
    kEarlyMemoryLog = 1040,
    kAssertionHandler = 1050,
    kEarlyBoundTimerDispatcher = 1060,
    kPerformanceCounterBase = 1070,
    kDocumentClasses = 1080,
    kBrowserIds = 1090,
};

// The attribute that makes a global's initialiser run at the step's rank; the rank is one of the
// numbers of TStartupStep (the attribute needs a literal).
#define ZRV_STARTUP_STEP(rank) __attribute__((init_priority(rank)))

inline constexpr std::int32_t kStartupRank(TStartupStep step) { return static_cast<std::int32_t>(step); }

// Notes that the step has run. Called by the step's global, on the starting thread.
void SRecordStartupStep(TStartupStep step);
// Every recorded step, in the order they ran; a step recorded twice appears twice.
const std::vector<TStartupStep> &SStartupRecord();
// The step's name as the record prints it: "empty string buffer", "thread-state slot" ...
const char *SStartupStepName(TStartupStep step);

// The global of a step: performs its action and records the step. The action runs before the record,
// so a step that throws is not recorded (and ends the process before the entry point).
class TStartupStepRecord {
public:
    template <class TAction> TStartupStepRecord(TStartupStep step, TAction &&action) {
        action();
        SRecordStartupStep(step);
    }
    explicit TStartupStepRecord(TStartupStep step) { SRecordStartupStep(step); }
};
