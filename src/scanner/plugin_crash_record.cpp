#include "scanner/plugin_crash_record.h"

#include "diagnostics/log_line.h"
#include "library/IFileSystemPlugins.h"
#include "platform/dump_file.h"
#include "platform/proc_info.h"
#include "shared/filesystem/path.h"
#include "shared/filesystem/path_utilities.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace NPlugins {

namespace {

// A fixed buffer: the fault handler reads it and may not allocate.
char gRecordFile[4096] = {};

// Larger than any file of a few hundred records; a bigger one is read this far.
constexpr std::size_t kMaxRecordFileBytes = 64 * 1024;

std::size_t appendNumber(char *out, std::int32_t value) {
    char digits[12];
    std::size_t count = 0;
    bool negative = value < 0;
    std::uint32_t rest = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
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
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

} // namespace

void SSetPluginCrashRecordFile(const zorvant::filesystem::path &library) {
    std::string file;
    if (!library.empty()) {
        std::error_code ignored;
        const std::filesystem::path absolute = std::filesystem::absolute(
            std::filesystem::path(zorvant::filesystem::native_form(library).u8string()), ignored);
        // A plug-in may change the working folder; the record goes beside the library all the same.
        file = absolute.string() + "-plugin-crash.txt";
    }
    if (file.size() >= sizeof gRecordFile)
        file.clear();
    std::memcpy(gRecordFile, file.c_str(), file.size() + 1);
}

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

bool SAppendPluginCrashRecord(const TModuleCrash &crash) noexcept {
    if (gRecordFile[0] == '\0')
        return false;
    char line[kPluginCrashRecordLineSize];
    const std::size_t length = SFormatPluginCrashRecord(crash, line);
    return zorvant::platform::append_record(gRecordFile, std::string_view(line, length));
}

std::vector<TModuleCrash> STakePluginCrashRecords() {
    if (gRecordFile[0] == '\0')
        return {};
    namespace platform = zorvant::platform;
    const platform::record_file kind = platform::record_file_kind(gRecordFile);
    if (kind == platform::record_file::missing)
        return {};
    // A FIFO would hold the run in the read, and a folder would be renamed and left behind: what is not
    // a regular file is no record of the scanner's, and its appends refuse it too.
    if (kind != platform::record_file::regular) {
        zorvant::logging::openLine(zorvant::logging::kWarn)
            << "Scanner: the plug-in crash record " << zorvant::filesystem::u8path(gRecordFile)
            << " is not a regular file; it is ignored";
        return {};
    }
    const std::filesystem::path file(gRecordFile);
    // Claimed under a name of this process first: a scanner crashing at this moment on the same
    // library then starts a record file of its own, which the next run takes.
    std::filesystem::path claimed = file;
    claimed += "." + std::to_string(platform::current_process_id());
    std::error_code error;
    std::filesystem::rename(file, claimed, error);
    if (error)
        return {};
    std::string text;
    const bool read = platform::read_regular_file(claimed.c_str(), kMaxRecordFileBytes, text);
    // Only a regular file is removed; something that took the record's place at this moment keeps the
    // claimed name.
    if (platform::record_file_kind(claimed.c_str()) == platform::record_file::regular)
        std::filesystem::remove(claimed, error);
    return read ? SParsePluginCrashRecords(text) : std::vector<TModuleCrash>();
}

std::vector<TModuleCrash> SParsePluginCrashRecords(std::string_view text) {
    std::vector<TModuleCrash> crashes;
    while (!text.empty() && crashes.size() < kMaxPluginCrashRecords) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        TModuleCrash crash;
        if (!parseNumber(line, crash.mCrashedModuleId) || !parseNumber(line, crash.mCheckedModuleId) ||
            !parseNumber(line, crash.mCheckedModuleState) || !line.empty())
            continue;
        // While a module is checked it holds 0, or 4 when it is retried; nothing else is restored.
        if (crash.mCrashedModuleId <= 0 || crash.mCheckedModuleId < 0 ||
            (crash.mCheckedModuleState != kScanStateUnfinished &&
             crash.mCheckedModuleState != kScanStateMarkedForRetry))
            continue;
        crashes.push_back(crash);
    }
    return crashes;
}

} // namespace NPlugins
