/*
 * Logs failed assertions and turns debug options into settings. SApplyAssertModeOption reads the
 * mode name through SReadAssertModeOption, converts the resulting index with SAssertModeBits and
 * stores the bits in the one TAssertMode that SAssertMode hands out. Until that call the mode
 * keeps its defaults with mIsSet false.
 */
#include "diagnostics/assert_log.h"

#include "diagnostics/debug_option_lookup.h"
#include "diagnostics/log_line.h"
#include "shared/string/assert.h"

namespace {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z only, independent of the locale; other bytes must match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

void SLogAssertion(const char *expression, const char *file, int32_t line) {
    auto logLine = zorvant::logging::openDevErrorLine();
    // The report text is built only when the line will be written.
    if (logLine.isActive())
        logLine << zorvant::utility::assertReportText(expression, file, line);
}

TAssertMode &SAssertMode() {
    static TAssertMode mode;
    return mode;
}

uint32_t SAssertModeBits(uint32_t index) {
    switch (index) {
    case 0:
        return 0;
    case 1:
        return 0x1;
    case 3:
        return 0x10001;
    case 4:
        return 0x1000001;
    // Index 2 and unknown indexes get 0x101, the value TAssertMode starts with.
    default:
        return 0x101;
    }
}

int32_t SReadAssertModeOption(const TAssertModeChoices &choices, int32_t defaultValue) {
    static constexpr const char *kOption = "SetAssertMode";
    const auto option = SLookupDebugOption(kOption);
    if (!option)
        return defaultValue;
    for (const auto &[name, value] : choices)
        if (equalsIgnoringAsciiCase(option->mText, name))
            return value;
    zorvant::logging::openInfoLine() << "Options: Invalid parameter for option " << kOption << ": " << option->mText;
    return defaultValue;
}

void SApplyAssertModeOption() {
    static const TAssertModeChoices kChoices{
        {"None", 0}, {"LogOnly", 1}, {"LogAndBox", 2}, {"LogAndAbort", 3}, {"LogAndBreak", 4}};
    auto &mode = SAssertMode();
    // The default index is 0, so without the option, or with an unknown name, the bits change from
    // 0x101 to 0.
    mode.mBits = SAssertModeBits(static_cast<uint32_t>(SReadAssertModeOption(kChoices, 0)));
    // The lookup answers only while the options are loaded and not empty, so an empty set clears the flag.
    mode.mIgnoreInAcceptanceTests = SLookupDebugOption("AcceptanceTestsIgnoreAssertions").has_value();
    mode.mIsSet = true;
}

std::string SDebugOptionValue(std::string_view name) {
    const auto option = SLookupDebugOption(name);
    if (!option || option->mValues.empty())
        return {};
    return option->mValues.front();
}
