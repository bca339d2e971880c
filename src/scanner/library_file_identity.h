#pragma once
// Whether the library path still names the file the run opened. A library whose folder is removed
// under the scan, or that another file replaces, takes every result into a file nobody can open
// again: the run must not report the end of a scan then.

#include "platform/file_identity.h"
#include "shared/filesystem/path.h"

#include <optional>
#include <string>

// The library's path made absolute, in bytes: plug-in code may change the working folder, and what is
// beside the library must stay beside it. Empty for an empty path.
std::string SAbsoluteLibraryPath(const zorvant::filesystem::path &library);

class TLibraryFileIdentity {
public:
    // Taken right after the library opened, by its absolute path.
    explicit TLibraryFileIdentity(const zorvant::filesystem::path &library);

    // False, with an error line on "cerr", when the path names no file now or another one.
    bool StillNamesTheOpenedFile() const;

private:
    zorvant::filesystem::path mLibrary;
    std::string mAbsolutePath;
    std::optional<zorvant::platform::file_identity> mOpened;
};
