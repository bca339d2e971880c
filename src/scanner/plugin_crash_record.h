#pragma once
// The record of a crash in plug-in code, kept beside the library for the next run's settling: which
// module's code the faulting instruction lay in, which module was being checked at that moment (0:
// none) and the scan state that module held meanwhile. It is written from the fault handler, one
// line per crash ("12 15 0"), and claimed, settled and released by the settling of the unfinished
// scans.

#include "shared/filesystem/path.h"

#include <cstddef>
#include <cstdint>
#include <string>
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
// open, before any plug-in code runs: the file is opened (created) then, so that the fault handler
// can write into it whatever plug-in code does to the process's permissions later. Before that, and
// after it is set to an empty path, nothing is recorded or claimed.
void SSetPluginCrashRecordFile(const zorvant::filesystem::path &library);
// The descriptor the fault handler writes through, one of the scanner's own; -1 when none is open.
int SPluginCrashRecordDescriptor() noexcept;
// At the end of a run: the record file goes when it holds no record, so that only a file with
// records stays beside the library.
void SRemoveEmptyPluginCrashRecordFile();

// One record's line, newline included, written into the buffer without allocating; its length.
inline constexpr std::size_t kPluginCrashRecordLineSize = 40;
std::size_t SFormatPluginCrashRecord(const TModuleCrash &crash, char (&line)[kPluginCrashRecordLineSize]) noexcept;

// Appends one line; safe in a signal handler (no allocation, no lock). False when nothing could be
// written, also when something other than a regular file (a FIFO, a folder, a link) has the record's
// name.
bool SAppendPluginCrashRecord(const TModuleCrash &crash) noexcept;

// The records that earlier runs left, claimed for one settling: the record file and the claims that
// killed runs left (a claim whose process is gone) are renamed to names of this process, so that a
// scanner crashing meanwhile starts a record file of its own and nothing is read twice. The claimed
// files stay until Release, so that a settling that fails or is killed before its commit loses none:
// the next settling, of this run or the next, claims them again. What is not a regular file under the
// record's name gives none with a warning and is left as it is, neither read nor renamed.
class TPluginCrashRecordClaim {
public:
    TPluginCrashRecordClaim();
    // Reopens the record file for the fault handler, the claimed files kept when not released.
    ~TPluginCrashRecordClaim();
    TPluginCrashRecordClaim(const TPluginCrashRecordClaim &) = delete;
    TPluginCrashRecordClaim &operator=(const TPluginCrashRecordClaim &) = delete;

    // Oldest first, each once, the newest kMaxPluginCrashRecords of them.
    const std::vector<TModuleCrash> &Crashes() const { return mCrashes; }

    // Once the settling has committed: the records it left unsettled go back to the record file, through
    // a temporary file renamed to the record's name (all or none of them, and no line that a fault
    // handler appends meanwhile is lost; where crashes keep starting the file meanwhile, appended to it
    // in one write), and then the claimed files are removed. False, with the claimed files kept, when
    // they could not be written back.
    bool Release(const std::vector<TModuleCrash> &unsettled);

private:
    std::vector<TModuleCrash> mCrashes;
    std::vector<std::string> mFiles;
    bool mReleased = false;
};

// The file's text is outside bytes: lines that are not three numbers in range are passed over, and
// of the rest the newest (last) kMaxPluginCrashRecords are kept.
inline constexpr std::size_t kMaxPluginCrashRecords = 1024;
std::vector<TModuleCrash> SParsePluginCrashRecords(std::string_view text);

} // namespace NPlugins
