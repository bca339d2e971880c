/*
 * Builds the names of a library's crash record files and recognises them again in a folder
 * listing. The base name comes from the library's absolute path, numbered names add the process id
 * and a counter, and the classifier takes such a name apart from left to right.
 */
#include "scanner/plugin_crash_record_names.h"

#include "platform/proc_info.h"
#include "scanner/library_file_identity.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <system_error>

namespace NPlugins {

namespace {

// A number of digits without sign, the whole of the text.
bool isNumber(std::string_view text) {
    // Being unsigned, the parse refuses a minus sign, and a value above 4294967295 fails as well.
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string SPluginCrashRecordFileOf(const zorvant::filesystem::path &library) {
    return SAbsoluteLibraryPath(library) + "-plugin-crash.txt";
}

TPluginCrashRecordName SPluginCrashRecordNameKind(std::string_view name, std::string_view record) {
    if (record.empty() || !name.starts_with(record))
        return TPluginCrashRecordName::kNone;
    name.remove_prefix(record.size());
    if (name.empty())
        return TPluginCrashRecordName::kRecord;
    if (name.front() != '.')
        return TPluginCrashRecordName::kNone;
    name.remove_prefix(1);
    // For ".12.3" after the record's name, this takes "12" and leaves ".3" for the checks below;
    // without a second dot it takes the whole rest.
    const std::string_view pid = name.substr(0, name.find('.'));
    if (!isNumber(pid))
        return TPluginCrashRecordName::kNone;
    name.remove_prefix(pid.size());
    if (name.empty())
        return TPluginCrashRecordName::kNumbered;
    if (name == ".tmp")
        return TPluginCrashRecordName::kWriteBack;
    return name.front() == '.' && isNumber(name.substr(1)) ? TPluginCrashRecordName::kNumbered
                                                           : TPluginCrashRecordName::kNone;
}

std::string SNextNumberedPluginCrashRecordFile(const std::string &record) {
    // One counter serves every record path and starts at 0 in each process, so a reused process id
    // can repeat a name that is already on disk; callers must create the file exclusively.
    static std::atomic<std::uint32_t> next{0};
    return record + "." + std::to_string(zorvant::platform::current_process_id()) + "." + std::to_string(next++);
}

} // namespace NPlugins
