#include "scanner/folder_walk.h"

#include "shared/filesystem/canonical.h"
#include "shared/filesystem/path_utilities.h"

namespace fs = zorvant::filesystem;

namespace NPlugins {

bool IsPlainEntry(const fs::directory_entry &entry) {
    std::error_code ignored;
    const fs::file_type type = entry.symlink_status(ignored).type;
    return type == fs::file_type::regular || type == fs::file_type::directory;
}

fs::path CanonicalEntryPath(const fs::directory_entry &entry, const fs::path &canonicalFolder, std::error_code &ec) {
    if (!canonicalFolder.empty() && IsPlainEntry(entry)) {
        ec.clear();
        return canonicalFolder / fs::filename_of(entry.path());
    }
    return fs::native_form(fs::canonical(entry.path(), ec));
}

bool EntriesAreReachable(const fs::directory_entry &first, std::error_code &ec) {
    // The listings of this platform type no entry: an entry's status is a lookup of the entry, which
    // needs the folder's search permission.
    const fs::file_status status = first.symlink_status(ec);
    if (ec && status.type != fs::file_type::not_found) {
        return false;
    }
    ec.clear();
    return true;
}

} // namespace NPlugins
