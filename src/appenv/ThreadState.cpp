#include "appenv/ThreadState.h"

#include "shared/system/TThread.h"

// The word itself lives with the threads (shared/system), so that the lower layers that test it
// (the profiling log, the timer dispatcher) and these operations see one and the same value.

namespace {

std::uint32_t word() { return static_cast<std::uint32_t>(SGetThreadStateWord()); }
void setWord(std::uint32_t value) { SSetThreadStateWord(value); }

} // namespace

void SSetThreadState(std::uint32_t value) { setWord(value); }
void SClearThreadState() { setWord(0); }
void SClearThreadStateIfArmed(bool armed) {
    if (armed)
        setWord(0);
}
void SResetAndSetThreadState(std::uint32_t value) {
    setWord(0);
    setWord(value);
}
std::uint32_t SThreadState() { return word() == 0 ? kMainThreadState : word(); }
std::uint32_t SRawThreadState() { return word(); }
bool STestThreadState(std::uint32_t mask) {
    const std::uint32_t upper = mask & 0xFFFF0000u;
    return (word() & upper) == upper;
}
void SMarkMainThread() {
    setWord(kMainThreadState);
    SSetCurrentThreadName("MainThread");
}
