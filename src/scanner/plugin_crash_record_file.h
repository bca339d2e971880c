#pragma once
// This run's crash record file, which the fault handler appends to: opened before the run's first call
// into plug-in code and held for the run's life (platform/record_file.h). Every record goes through that
// descriptor, never into a file opened by path once plug-in code has run, so that whatever plug-in code
// does afterwards (gives up root, makes the folder read-only, mounts another folder over the library's,
// changes the root, closes the descriptors it can count) the record lands beside the library or nowhere.
// The file stays when the run ends, empty: a plug-in thread may fault until the process is gone, and the
// next run's record file is that file again. A run that calls no plug-in code opens and makes nothing.

#include "scanner/plugin_crash_record.h"
#include "shared/filesystem/path.h"

namespace NPlugins {

// The library whose record file the run uses, set once the library is open; before that, and after it
// is set to an empty path, nothing is recorded or claimed. Gives up a record file held for another one.
void SSetPluginCrashRecordFile(const zorvant::filesystem::path &library);
// The record file's path ("<library>-plugin-crash.txt"), empty when none is set.
const char *SPluginCrashRecordPath() noexcept;

// Called before every call into plug-in code; the first after the library was set opens the record
// file: that name when it is free or an empty file no live run holds, else a numbered one of this run.
// Nothing when something other than a regular file has the record's name.
void SOpenPluginCrashRecordFile() noexcept;
// The descriptor the fault handler writes through, one of the scanner's own; -1 when none is held.
int SPluginCrashRecordDescriptor() noexcept;

// Appends one line; safe in a signal handler (no allocation, no lock). False when nothing could be
// written: no record file is held, or its descriptor no longer names it.
bool SAppendPluginCrashRecord(const TModuleCrash &crash) noexcept;

} // namespace NPlugins
