/*
 * Samples a millisecond clock into 64-bit values and measures elapsed time as the difference of
 * two samples cut to 32 bits. A stamp remembers, as a member pointer, which sampling method filled
 * it, and GetElapsedMs takes its second sample through the same one, so that both ends share one
 * clock and offset. The installed clock and the offset are process-wide and have no lock.
 */
#include "shared/system/TMilliSecondsStamp.h"

#include "platform/clock.h"

namespace {

IMilliSecondsClock *gClock = nullptr;
std::int64_t gOffset = 0;
std::int64_t gProcessStartStamp = 0;
TMilliSecondsStamp::TSample gProcessSample = nullptr;

} // namespace

void SSetMilliSecondsClock(IMilliSecondsClock *clock, std::int64_t offset) noexcept {
    gClock = clock;
    gOffset = offset;
}

std::uint32_t STimeGetTime() noexcept { return zorvant::platform::monotonic_milliseconds32(); }

TMilliSecondsStamp TMilliSecondsStamp::FromValue(std::int64_t value) noexcept {
    TMilliSecondsStamp stamp{TUnset{}};
    stamp.mValue = value;
    stamp.mSample = &TMilliSecondsStamp::SetToNow;
    return stamp;
}

void TMilliSecondsStamp::SetToNow() {
    mSample = &TMilliSecondsStamp::SetToNow;
    // The offset applies on both paths, so it shifts these stamps even while no clock is
    // installed.
    mValue = gClock != nullptr ? gOffset + gClock->Milliseconds() : gOffset + static_cast<std::int64_t>(STimeGetTime());
}

void TMilliSecondsStamp::SetToSystemNow() {
    mSample = &TMilliSecondsStamp::SetToSystemNow;
    mValue = static_cast<std::int64_t>(STimeGetTime());
}

void TMilliSecondsStamp::Clear() noexcept {
    mValue = 0;
    mSample = nullptr;
}

std::uint32_t TMilliSecondsStamp::GetElapsedMs() const {
    TMilliSecondsStamp now{TUnset{}};
    // A stamp that was never set samples like SetToNow rather than calling through null.
    (now.*(mSample != nullptr ? mSample : &TMilliSecondsStamp::SetToNow))();
    return SElapsedMsBetween(mValue, now.mValue);
}

std::uint32_t SElapsedMsBetween(std::int64_t a, std::int64_t b) noexcept {
    // Unsigned subtraction wraps where signed could overflow, and the cast keeps the low 32 bits:
    // from 4294967290 to 5 gives 11. If b is 1 ms before a, the answer is 4294967295.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a));
}

void SInitProcessStartStamp() {
    gProcessSample = &TMilliSecondsStamp::SetToNow;
    TMilliSecondsStamp start;
    gProcessStartStamp = start.Value();
}

std::int64_t SProcessStartStamp() noexcept { return gProcessStartStamp; }
