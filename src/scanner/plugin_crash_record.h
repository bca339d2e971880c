#pragma once
// The record of a crash in plug-in code, kept beside the library for the next run's settling: which
// module's code the faulting instruction lay in, which module was being checked at that moment (0:
// none) and the scan state that module held meanwhile. It is written from the fault handler, one
// line per crash ("12 15 0"), and taken (read and removed) when the next run settles the unfinished
// scans.

#include "shared/filesystem/path.h"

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

// The record file of the library: its path with "-plugin-crash.txt" appended. Set once the library is
// open; before that nothing is recorded or taken.
void SSetPluginCrashRecordFile(const zorvant::filesystem::path &library);

// One record's line, newline included, written into the buffer without allocating; its length.
inline constexpr std::size_t kPluginCrashRecordLineSize = 40;
std::size_t SFormatPluginCrashRecord(const TModuleCrash &crash, char (&line)[kPluginCrashRecordLineSize]) noexcept;

// Appends one line; safe in a signal handler. False when nothing could be written, also when
// something other than a regular file (a FIFO, a folder, a link) has the record's name.
bool SAppendPluginCrashRecord(const TModuleCrash &crash) noexcept;

// The records that earlier runs left, the file removed. A file that cannot be read gives none; what
// is not a regular file gives none with a warning and is left as it is, neither read nor renamed.
std::vector<TModuleCrash> STakePluginCrashRecords();

// The file's text is outside bytes: lines that are not three numbers in range are passed over, and
// at most kMaxPluginCrashRecords records are read.
inline constexpr std::size_t kMaxPluginCrashRecords = 1024;
std::vector<TModuleCrash> SParsePluginCrashRecords(std::string_view text);

} // namespace NPlugins
