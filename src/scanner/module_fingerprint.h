#pragma once
// A module's fingerprint: how the scanner tells whether a module it has seen before has changed. The
// file's size and last-write time in whole seconds since 1970, both in lower-case hexadecimal,
// joined by ':' ("1a62:6553f100"); stored with the module and compared byte for byte on the next run.
//
// Both clear the error code first; the text is empty exactly when the code is set afterwards, and
// neither throws.

#include "shared/filesystem/path.h"

#include <string>
#include <system_error>

namespace NVst2 {

// Of the module file itself. Whatever keeps the size or the time from being read, the error is the
// generic "no such file or directory".
std::string ModuleFingerprint(const zorvant::filesystem::path &modulePath, std::error_code &ec);

} // namespace NVst2

namespace NVst3 {

// Of the module file inside the candidate (a ".vst3" bundle folder, or a single file that is its own
// module). A bundle without a usable module file gives the resolution's error ("plugin" 6, or the
// folder's listing error).
std::string ModuleFingerprint(const zorvant::filesystem::path &candidate, std::error_code &ec);

} // namespace NVst3
