/*
 * Walks a folder, picks entries by flags and filter, and sorts what is left. The shorter overloads
 * forward to the one with directory options, which does the walk. The iterator descends unless
 * told not to, so the loop turns recursion off for folders it must not enter. A failing query
 * leaves out just its entry, while an error of the walk itself discards the list and stays in ec.
 */
#include "shared/filesystem/list_directory.h"

#include "shared/filesystem/canonical.h"
#include "shared/filesystem/path_utilities.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace zorvant::filesystem {

namespace {

constexpr directory_options kFollowLinks =
    directory_options::follow_directory_symlink | directory_options::follow_shortcuts;

// Sorts the entries by a key read once per entry. Reading the key in every comparison, as the
// listing once did, lets a file that grows or is touched during the sort break the ordering that
// std::sort relies on, which can make it run past the range.
template <typename Key, typename Less> void sortByKey(std::vector<directory_entry> &entries, Key &&key, Less &&less) {
    using Value = decltype(key(entries.front()));
    // keys[i] belongs to entries[i]. The sort moves only indices, so the two stay in step until
    // the entries are moved at the end.
    std::vector<Value> keys;
    keys.reserve(entries.size());
    for (const directory_entry &entry : entries) {
        keys.push_back(key(entry));
    }
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Keys 30, 10, 20 turn the order 0, 1, 2 into 1, 2, 0. The sort is not stable: entries with
    // equal keys may come out in either order.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return less(keys[a], keys[b]); });
    std::vector<directory_entry> sorted;
    sorted.reserve(entries.size());
    for (const size_t index : order) {
        sorted.push_back(std::move(entries[index]));
    }
    entries = std::move(sorted);
}

} // namespace

void sort_entries(list_options flags, std::vector<directory_entry> &entries) {
    if (entries.empty()) {
        return;
    }
    // One scratch code for every key query, as failures of single entries do not fail the listing.
    std::error_code scratch;
    // An entry that holds nothing has the empty path; it counts as size and time 0.
    const auto pathKey = [](const directory_entry &e) { return e.path(); };
    const auto sizeKey = [&](const directory_entry &e) { return e.path().empty() ? 0 : e.file_size(scratch); };
    const auto timeKey = [&](const directory_entry &e) {
        return e.path().empty() ? file_time_type(0) : e.last_write_time(scratch);
    };
    // The first matching flag in this chain wins when several are set; with none the entries keep
    // the order of the walk.
    if (any(flags, list_options::sort_by_path)) {
        sortByKey(entries, pathKey, [](const path &a, const path &b) { return a.compare(b) < 0; });
    } else if (any(flags, list_options::sort_by_path_descending)) {
        sortByKey(entries, pathKey, [](const path &a, const path &b) { return a.compare(b) > 0; });
    } else if (any(flags, list_options::sort_by_size)) {
        sortByKey(entries, sizeKey, [](uint64_t a, uint64_t b) { return a < b; });
    } else if (any(flags, list_options::sort_by_size_descending)) {
        sortByKey(entries, sizeKey, [](uint64_t a, uint64_t b) { return a > b; });
    } else if (any(flags, list_options::sort_by_time)) {
        sortByKey(entries, timeKey, [](file_time_type a, file_time_type b) { return a < b; });
    } else if (any(flags, list_options::sort_by_time_descending)) {
        sortByKey(entries, timeKey, [](file_time_type a, file_time_type b) { return a > b; });
    }
}

std::vector<directory_entry> list_directory(const path &folder, list_options flags, directory_options options,
                                            const ListFilter &filter, std::error_code &ec) {
    std::vector<directory_entry> entries;
    std::unordered_set<path, path_hasher, path_equal_to> visited;
    const bool followLinks = any(options, kFollowLinks);
    for (recursive_directory_iterator it(folder, options, ec); !it.at_end(); it.increment(ec)) {
        if (ec) {
            return {};
        }
        const directory_entry &entry = *it;
        // Following links, the key is the canonical path, so different links to one folder share a
        // key. The filter gets this key too and thus judges the link's target, while the listed
        // entry keeps its own path.
        const path key = followLinks ? native_form(canonical(entry.path(), ec)) : native_form(entry.path());
        if (ec) {
            // The check at the top of the loop takes a set ec for a failed walk, so the failure of
            // this one entry must not stay in it.
            ec.clear();
            continue;
        }
        std::error_code local;
        const bool isFolder = is_directory(entry.status(local));
        if (isFolder) {
            if (any(flags, list_options::recurse)) {
                // A folder whose key was seen before is not entered again, though it can still be
                // listed. This is what ends a cycle of links.
                if (!visited.insert(key).second) {
                    it.disable_recursion_pending();
                }
            } else {
                it.disable_recursion_pending();
            }
            // Comes after the recursion choice, so the contents of a skipped folder are still
            // visited when recursing.
            if (any(flags, list_options::skip_folders)) {
                continue;
            }
        }
        if (!any(flags, list_options::include_hidden) && entry.is_hidden(local)) {
            // Leaving out the entry alone would still list what lies below it.
            if (isFolder) {
                it.disable_recursion_pending();
            }
            continue;
        }
        // local holds what the status and hidden queries reported. An empty filter accepts every
        // entry.
        if (!local && (!filter || filter(key))) {
            entries.push_back(entry);
        }
    }
    sort_entries(flags, entries);
    // An error that arrives together with the end of the walk never reaches the check inside the
    // loop, so it is caught here.
    if (ec) {
        return {};
    }
    entries.shrink_to_fit();
    return entries;
}

std::vector<directory_entry> list_directory(const path &folder, list_options flags, const ListFilter &filter,
                                            std::error_code &ec) {
    return list_directory(folder, flags, kFollowLinks, filter, ec);
}

std::vector<directory_entry> list_directory(const path &folder, std::error_code &ec) {
    // Without flags the listing holds the direct children only, unsorted and without hidden ones.
    return list_directory(folder, list_options::none, kFollowLinks, ListFilter(), ec);
}

} // namespace zorvant::filesystem
