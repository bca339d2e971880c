/*
 * Turns a crash record into one line of text and back. Formatting builds the digits by hand in the
 * caller's buffer, so it needs no allocation and can run in a fault handler. Parsing cuts the text
 * at newlines, reads three numbers from each line, skips what does not fit and keeps the newest
 * records in file order.
 */
#include "scanner/plugin_crash_record.h"

#include "library/IFileSystemPlugins.h"

#include <charconv>
#include <system_error>

namespace NPlugins {

namespace {

std::size_t appendNumber(char *out, std::int32_t value) {
    char digits[12];
    std::size_t count = 0;
    bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the lowest value defined: -2147483648 becomes
    // 2147483648, which an int32 cannot hold.
    std::uint32_t rest = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    // Digits come out lowest first, so 120 is stored as 0, 2, 1 and copied backwards below; the
    // loop runs once even for 0, which gives "0".
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    std::size_t length = 0;
    if (negative)
        out[length++] = '-';
    while (count > 0)
        out[length++] = digits[--count];
    return length;
}

bool parseNumber(std::string_view &text, std::int32_t &value) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // from_chars skips no blanks itself, takes a minus but no plus, and reports a number outside
    // int32 as an error, which drops the line.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

} // namespace

std::size_t SFormatPluginCrashRecord(const TModuleCrash &crash, char (&line)[kPluginCrashRecordLineSize]) noexcept {
    // Three numbers of at most 11 characters each, two blanks and the newline fit.
    std::size_t length = appendNumber(line, crash.mCrashedModuleId);
    line[length++] = ' ';
    length += appendNumber(line + length, crash.mCheckedModuleId);
    line[length++] = ' ';
    length += appendNumber(line + length, crash.mCheckedModuleState);
    line[length++] = '\n';
    return length;
}

std::vector<TModuleCrash> SParsePluginCrashRecords(std::string_view text) {
    std::vector<TModuleCrash> crashes;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still parsed, and the text then becomes empty, which
        // ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        TModuleCrash crash;
        // The reads must run in this order, since each one removes its number from the line;
        // anything left over, even a trailing blank, rejects it.
        if (!parseNumber(line, crash.mCrashedModuleId) || !parseNumber(line, crash.mCheckedModuleId) ||
            !parseNumber(line, crash.mCheckedModuleState) || !line.empty())
            continue;
        // While a module is checked it holds 0, or 4 when it is retried; nothing else is restored.
        if (crash.mCrashedModuleId <= 0 || crash.mCheckedModuleId < 0 ||
            (crash.mCheckedModuleState != kScanStateUnfinished &&
             crash.mCheckedModuleState != kScanStateMarkedForRetry))
            continue;
        // The newest count: a file of many stale lines keeps the live record at its end.
        if (crashes.size() == 2 * kMaxPluginCrashRecords)
            crashes.erase(crashes.begin(), crashes.begin() + kMaxPluginCrashRecords);
        crashes.push_back(crash);
    }
    // The list may grow to 2048 before the loop drops its oldest 1024, so erasing stays rare; this
    // final cut takes 1500 records down to the last 1024.
    if (crashes.size() > kMaxPluginCrashRecords)
        crashes.erase(crashes.begin(), crashes.end() - kMaxPluginCrashRecords);
    return crashes;
}

} // namespace NPlugins
