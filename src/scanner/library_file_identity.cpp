/*
 * Remembers which file an absolute path named at one moment and later looks the path up again to
 * see whether it still names that file.
 */
#include "scanner/library_file_identity.h"

#include "diagnostics/log_line.h"
#include "shared/filesystem/path_utilities.h"

#include <filesystem>
#include <system_error>

std::string SAbsoluteLibraryPath(const zorvant::filesystem::path &library) {
    if (library.empty())
        return {};
    std::error_code ignored;
    const std::filesystem::path absolute =
        std::filesystem::absolute(std::filesystem::path(zorvant::filesystem::native_form(library).u8string()), ignored);
    return absolute.string();
}

// Members are initialised in the order of their declaration, so mAbsolutePath is ready when the
// identity is taken from it.
TLibraryFileIdentity::TLibraryFileIdentity(const zorvant::filesystem::path &library)
    : mLibrary(library), mAbsolutePath(SAbsoluteLibraryPath(library)),
      mOpened(zorvant::platform::identity_of(mAbsolutePath)) {}

bool TLibraryFileIdentity::StillNamesTheOpenedFile() const {
    const std::optional<zorvant::platform::file_identity> now = zorvant::platform::identity_of(mAbsolutePath);
    // Without an identity from the opening the answer is false; the comparison alone would call
    // two missing ones equal.
    if (mOpened && now == mOpened)
        return true;
    zorvant::logging::openLine(zorvant::logging::kError, "cerr")
        << "The library database " << mLibrary << (now ? " was replaced" : " was removed")
        << " during the scan: what the scan stored is not in the file at that path";
    return false;
}
