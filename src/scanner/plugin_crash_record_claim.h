#pragma once
// The records that earlier runs left, claimed for one settling: every record file beside the library
// that holds records and that no live run holds (plugin_crash_record_names.h), held through its lock
// until the settling has committed, so that another scanner's settling leaves it alone meanwhile and
// one that fails or is killed before its commit loses none: the next settling, of this run or the next,
// claims the files again. A file held by a live run is that run's, whatever process id its name has; an
// empty one is claimed by nobody. What is not a regular file under the record's name gives none with a
// warning and is left as it is, neither read nor written.

#include "platform/record_file.h"
#include "scanner/plugin_crash_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace NPlugins {

class TPluginCrashRecordClaim {
public:
    TPluginCrashRecordClaim();
    // Gives up the files claimed; they stay as they are when not released.
    ~TPluginCrashRecordClaim();
    TPluginCrashRecordClaim(const TPluginCrashRecordClaim &) = delete;
    TPluginCrashRecordClaim &operator=(const TPluginCrashRecordClaim &) = delete;

    // Oldest first, each once, the newest kMaxPluginCrashRecords of them.
    const std::vector<TModuleCrash> &Crashes() const { return mCrashes; }

    // Once the settling has committed: the records it left unsettled go into a new numbered file, whole
    // and on disk before the claimed files are removed. A settling that settled nothing changes nothing.
    // False, with the claimed files kept, when the records could not be written.
    bool Release(const std::vector<TModuleCrash> &unsettled);

private:
    struct TClaimedFile {
        std::string mPath;
        zorvant::platform::held_record_file mFile;
        std::vector<TModuleCrash> mRecords;
    };
    std::vector<TModuleCrash> mCrashes;
    std::vector<TClaimedFile> mFiles;
    bool mReleased = false;
};

} // namespace NPlugins
