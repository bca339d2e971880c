#pragma once
// What the folder walks of both scans do with the entries they list: an entry's canonical path from
// its folder's, so that a walk resolves each folder once rather than every element of every entry's
// path, and whether a folder's entries can be reached at all, so that a folder the walk cannot see
// into is told from one that holds nothing.

#include "shared/filesystem/directory_iterator.h"
#include "shared/filesystem/path.h"

#include <system_error>

namespace NPlugins {

// A file or a folder by the listing's own type (no system call): not a link, and typed.
bool IsPlainEntry(const zorvant::filesystem::directory_entry &entry);

// The canonical path of a listed entry. A plain entry's is its folder's canonical path and its name;
// anything else (a link, an entry the listing did not type, an entry of a folder whose canonical
// form is not known: empty) is resolved element by element. On failure the empty path and the error.
zorvant::filesystem::path CanonicalEntryPath(const zorvant::filesystem::directory_entry &entry,
                                             const zorvant::filesystem::path &canonicalFolder, std::error_code &ec);

// Whether the entries of a listed folder can be reached, asked once per folder of its first entry:
// a folder that may be read but not searched lists the names of its entries, yet none of them can be
// opened, entered or have its status read. False with the reason in ec; an entry gone since the
// listing says nothing against its folder. Costs no system call beyond the status read that the walk
// makes of the entry anyway: the entry keeps it.
bool EntriesAreReachable(const zorvant::filesystem::directory_entry &first, std::error_code &ec);

} // namespace NPlugins
