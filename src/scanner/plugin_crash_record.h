#pragma once
// The record of a crash in plug-in code, one line per crash ("12 15 0"): which module's code the
// faulting instruction lay in, which module was being checked at that moment (0: none) and the scan
// state that module held meanwhile. The fault handler appends it to the run's record file
// (plugin_crash_record_file.h); the next run's settling claims and reads it
// (plugin_crash_record_claim.h).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace NPlugins {

struct TModuleCrash {
    std::int32_t mCrashedModuleId = 0;
    std::int32_t mCheckedModuleId = 0;
    std::int32_t mCheckedModuleState = 0;

    bool operator==(const TModuleCrash &) const = default;
};

// One record's line, newline included, written into the buffer without allocating; its length.
inline constexpr std::size_t kPluginCrashRecordLineSize = 40;
std::size_t SFormatPluginCrashRecord(const TModuleCrash &crash, char (&line)[kPluginCrashRecordLineSize]) noexcept;

// A file's text is outside bytes: lines that are not three numbers in range are passed over, and of
// the rest the newest (last) kMaxPluginCrashRecords are kept.
inline constexpr std::size_t kMaxPluginCrashRecords = 1024;
std::vector<TModuleCrash> SParsePluginCrashRecords(std::string_view text);

} // namespace NPlugins
