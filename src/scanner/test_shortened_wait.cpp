/*
 * Reads a wait from the environment and keeps the designed one unless the whole text is a smaller
 * positive number.
 */
#include "scanner/test_shortened_wait.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace NPlugins {

std::uint32_t STestShortenedWait(const char *variable, std::uint32_t designedMilliseconds) noexcept {
    const char *text = std::getenv(variable);
    if (text == nullptr)
        return designedMilliseconds;
    const std::string_view digits(text);
    std::uint32_t milliseconds = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), milliseconds);
    // With a designed wait of 500, "200" gives 200, while "200ms" is not read to its end and "500"
    // is not shorter, so both give 500.
    if (error != std::errc() || end != digits.data() + digits.size() || milliseconds == 0 ||
        milliseconds >= designedMilliseconds)
        return designedMilliseconds;
    return milliseconds;
}

} // namespace NPlugins
