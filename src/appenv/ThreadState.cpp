#include "appenv/ThreadState.h"

#include "shared/system/TThread.h"

namespace {

// A C++ thread-local takes the place of the Windows TLS slot: every thread starts with 0, and no
// counted initialiser is needed to allocate an index.
thread_local std::uint32_t tThreadState = 0;

} // namespace

void SSetThreadState(std::uint32_t value) { tThreadState = value; }
void SClearThreadState() { tThreadState = 0; }
void SClearThreadStateIfArmed(bool armed) {
    if (armed)
        tThreadState = 0;
}
void SResetAndSetThreadState(std::uint32_t value) {
    tThreadState = 0;
    tThreadState = value;
}
std::uint32_t SThreadState() { return tThreadState == 0 ? kMainThreadState : tThreadState; }
std::uint32_t SRawThreadState() { return tThreadState; }
bool STestThreadState(std::uint32_t mask) {
    const std::uint32_t upper = mask & 0xFFFF0000u;
    return (tThreadState & upper) == upper;
}
void SMarkMainThread() {
    tThreadState = kMainThreadState;
    SSetCurrentThreadName("MainThread");
}
