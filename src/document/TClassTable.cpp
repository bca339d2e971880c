/*
 * Keeps entries in a vector for their stored order, with a map from class id to vector index for
 * lookup.
 */
#include "document/TClassTable.h"

#include <utility>

std::int32_t TClassTable::Add(TClassTableEntry entry) {
    // Copied now, since the entry is moved from below.
    const TClassId id = entry.mId;
    mEntries.push_back(std::move(entry));
    return mIndexById.try_emplace(id, static_cast<std::int32_t>(mEntries.size() - 1)).first->second;
}

const TClassTableEntry *TClassTable::Find(const TClassId &id) const {
    const auto found = mIndexById.find(id);
    // The pointer lasts only until an Add makes the vector reallocate.
    return found == mIndexById.end() ? nullptr : &mEntries[static_cast<std::size_t>(found->second)];
}
