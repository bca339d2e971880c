/*
 * The set decides whether a candidate is new; the vector keeps the order of first finds.
 */
#include "scanner/candidate_list.h"

namespace NPlugins {

bool TCandidateList::Add(const zorvant::filesystem::path &candidate, const zorvant::filesystem::path &relativePath) {
    if (!mFound.insert(candidate).second) {
        return false;
    }
    mEntries.emplace_back(candidate, relativePath);
    return true;
}

} // namespace NPlugins
