#pragma once
// The candidates of a folder walk in the order the walk found them, each once: a candidate found
// again keeps the relative path it was found with first (for VST2 the shallower find, the walk being
// breadth first; always empty for VST3).

#include "shared/filesystem/path.h"

#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

namespace NPlugins {

class TCandidateList {
public:
    // The candidate's canonical path and the relative path of the sub-folder it was found in.
    using TEntry = std::pair<zorvant::filesystem::path, zorvant::filesystem::path>;

    // False, and nothing changes, when the candidate is there already.
    bool Add(const zorvant::filesystem::path &candidate, const zorvant::filesystem::path &relativePath);
    bool Contains(const zorvant::filesystem::path &candidate) const { return mFound.contains(candidate); }

    std::size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }
    std::vector<TEntry>::const_iterator begin() const { return mEntries.begin(); }
    std::vector<TEntry>::const_iterator end() const { return mEntries.end(); }

private:
    std::vector<TEntry> mEntries;
    std::unordered_set<zorvant::filesystem::path, zorvant::filesystem::path_hasher, zorvant::filesystem::path_equal_to>
        mFound;
};

} // namespace NPlugins
