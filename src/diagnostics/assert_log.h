#pragma once
// The assertion handler that logs, the process-wide assertion mode and the readers of the debug
// options "SetAssertMode" and of an option's first value. The handler list itself is
// shared/string/assert.h, so that every layer can assert.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Writes the assertion report as an error line of the category "dev".
void SLogAssertion(const char *expression, const char *file, int32_t line);

struct TAssertMode {
    uint32_t mBits = 0x101;
    bool mIsSet = false;
    bool mIgnoreInAcceptanceTests = false;
};
// Nothing in this system acts on the mode; it is kept for the option readers and for tests.
TAssertMode &SAssertMode();

uint32_t SAssertModeBits(uint32_t index);

using TAssertModeChoices = std::vector<std::pair<std::string, int32_t>>;
// The value of the first name that the option's text matches (ignoring ASCII case); the default when the
// option is absent, and after an "Options: Invalid parameter ..." line when no name matches.
int32_t SReadAssertModeOption(const TAssertModeChoices &choices, int32_t defaultValue);

void SApplyAssertModeOption();

// The first value of the option, "" when the option is absent or has no value.
std::string SDebugOptionValue(std::string_view name);
