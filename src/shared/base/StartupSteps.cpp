#include "shared/base/StartupSteps.h"

namespace {

std::vector<TStartupStep> &Record() {
    static std::vector<TStartupStep> record;
    return record;
}

// The empty buffer is constinit and the state word thread_local: both exist before this runs; their
// entries open the record so that it shows the whole order.
ZRV_STARTUP_STEP(1010) const TStartupStepRecord gEmptyStringBuffer(TStartupStep::kEmptyStringBuffer);
ZRV_STARTUP_STEP(1020) const TStartupStepRecord gThreadStateSlot(TStartupStep::kThreadStateSlot);

} // namespace

void SRecordStartupStep(TStartupStep step) { Record().push_back(step); }

const std::vector<TStartupStep> &SStartupRecord() { return Record(); }

const char *SStartupStepName(TStartupStep step) {
    switch (step) {
    case TStartupStep::kEmptyStringBuffer:
        return "empty string buffer";
    case TStartupStep::kThreadStateSlot:
        return "thread-state slot";
    case TStartupStep::kRegisteredTexts:
        return "registered texts";
    case TStartupStep::kEarlyMemoryLog:
        return "early memory log";
    case TStartupStep::kAssertionHandler:
        return "assertion handler";
    case TStartupStep::kEarlyBoundTimerDispatcher:
        return "early-bound timer dispatcher";
    case TStartupStep::kPerformanceCounterBase:
        return "performance-counter base";
    case TStartupStep::kDocumentClasses:
        return "document classes";
    case TStartupStep::kBrowserIds:
        return "browser ids";
    }
    return "unknown step";
}
