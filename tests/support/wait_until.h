#pragma once
// Test helper: waits for an event that another thread or process brings about (a message arrives, a
// process ends, a file appears), as a condition that turns true. The condition is checked at once and
// then every few milliseconds. The patience is no speed goal: it only keeps a test whose event never
// comes from hanging until CTest's timeout, and it is long enough for a loaded machine, so a test that
// waits here fails only when the event does not happen. Speed goals belong in benchmarks.

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace zorvant::testing {

inline constexpr std::chrono::milliseconds kPatience{std::chrono::seconds(120)};

// True once the event has happened; false only when the patience ran out first.
inline bool WaitUntil(const std::function<bool()> &happened, std::chrono::milliseconds patience = kPatience) {
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    std::chrono::milliseconds pause(1);
    while (!happened()) {
        if (std::chrono::steady_clock::now() >= giveUp)
            return happened();
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace zorvant::testing
