#pragma once
// The folder listing with filter and sort that the resource managers and the crash-dump clean-up use:
// the entries of a folder (optionally of its whole tree) collected into a vector, hidden entries and
// folders left out on request, sorted by one key.

#include "shared/filesystem/directory_iterator.h"
#include "shared/filesystem/path.h"

#include <functional>
#include <system_error>
#include <vector>

namespace zorvant::filesystem {

enum class list_options : uint32_t {
    none = 0,
    sort_by_path = 0x1,
    sort_by_path_descending = 0x2,
    sort_by_size = 0x4,
    sort_by_size_descending = 0x8,
    sort_by_time = 0x10,
    sort_by_time_descending = 0x20,
    skip_folders = 0x40,
    include_hidden = 0x80,
    recurse = 0x100,
};

constexpr list_options operator|(list_options a, list_options b) { return list_options(uint32_t(a) | uint32_t(b)); }
constexpr bool any(list_options options, list_options bits) { return (uint32_t(options) & uint32_t(bits)) != 0; }

// Takes a path, answers whether it belongs in the listing; an empty filter takes everything.
using ListFilter = std::function<bool(const path &)>;

// Sorts by the first sort bit that is set, in the order of their values; with none the order stays.
// Equal keys come out in no fixed order. A size or time that cannot be read takes the failure value of
// file_size (all bits set, so a real folder sorts as the largest size) or last_write_time.
void sort_entries(list_options flags, std::vector<directory_entry> &entries);

// An error of the walk gives an empty vector with the error. Entries whose canonical path fails are
// left out (the error is cleared), and so are entries whose status or hidden test fails. The filter
// sees the native form of each entry's path, canonical when links are followed.
std::vector<directory_entry> list_directory(const path &folder, list_options flags, directory_options options,
                                            const ListFilter &filter, std::error_code &ec);
// With follow_directory_symlink and follow_shortcuts.
std::vector<directory_entry> list_directory(const path &folder, list_options flags, const ListFilter &filter,
                                            std::error_code &ec);
std::vector<directory_entry> list_directory(const path &folder, std::error_code &ec);

} // namespace zorvant::filesystem
