#include "scanner/run_end_as_crash.h"

#include "platform/signals.h"
#include "scanner/plugin_fault_observer.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace NPlugins {

void SStartEndingRunAsCrash(std::int64_t owner) noexcept {
    if (!zorvant::platform::claim_process_end()) {
        zorvant::platform::wait_for_process_end();
    }
    SRecordPluginCodeCrash(owner);
}

std::uint32_t SHangGuardMilliseconds() noexcept {
    constexpr std::uint32_t designed = zorvant::platform::kHangGuardSeconds * 1000;
    const char *text = std::getenv("ZRV_TEST_HANG_GUARD_MS");
    if (text == nullptr)
        return designed;
    const std::string_view digits(text);
    std::uint32_t milliseconds = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), milliseconds);
    // Only ever shorter than designed: a stray value cannot let a blocked end hold the scan longer.
    if (error != std::errc() || end != digits.data() + digits.size() || milliseconds == 0 || milliseconds >= designed)
        return designed;
    return milliseconds;
}

void SStartHangGuard() noexcept {
    static const bool started = zorvant::platform::start_hang_guard(SHangGuardMilliseconds());
    (void)started;
}

} // namespace NPlugins
