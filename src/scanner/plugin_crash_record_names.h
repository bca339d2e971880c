#pragma once
// The names of a library's crash record files. "<library>-plugin-crash.txt" is the one a run's fault
// handler writes into unless another run holds it or it holds records still to be settled; beside it,
// "<that>.<pid>.<n>" is the record file of a run that found it so, or the records a settling left for a
// scan that reaches their modules. The process id keeps the names that live runs make apart (and is what
// older scanners judged such a file by); whose a file is, its lock tells (platform/record_file.h). Older
// scanners also left "<that>.<pid>" and the temporary files of their write-backs, "<that>.<pid>.tmp".

#include "shared/filesystem/path.h"

#include <string>
#include <string_view>

namespace NPlugins {

// The record file of the library: its absolute path with "-plugin-crash.txt" appended.
std::string SPluginCrashRecordFileOf(const zorvant::filesystem::path &library);

enum class TPluginCrashRecordName {
    kNone,      // no file of the record's
    kRecord,    // the record file's own name
    kNumbered,  // "<record>.<pid>" or "<record>.<pid>.<n>"
    kWriteBack, // "<record>.<pid>.tmp", an older scanner's write-back that did not end
};
// What a folder's entry name is to the record file's name (both without their folder). Names are
// outside bytes: anything but the forms above is none.
TPluginCrashRecordName SPluginCrashRecordNameKind(std::string_view name, std::string_view record);

// A numbered name beside the record file that this process has not given before.
std::string SNextNumberedPluginCrashRecordFile(const std::string &record);

} // namespace NPlugins
