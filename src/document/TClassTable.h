#pragma once
// TClassTable: the class table of a binary document, the stored model of every class the document
// holds. The binary framing collects it while saving and writes it ahead of the root; a reader uses
// it to pass over stored values whose member no longer exists.

#include "document/TClassId.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <map>
#include <vector>

struct TClassTableMember {
    TString mName;
    TClassId mType;
};

struct TClassTableEntry {
    // A list, stored as its elements.
    static constexpr std::int32_t kKindList = -1;
    // A byte bag, stored as its chunks.
    static constexpr std::int32_t kKindByteBag = -2;

    TClassId mId;
    // 0 for a compound, stored member by member.
    std::int32_t mKind = 0;
    std::vector<TClassTableMember> mMembers;
};

class TClassTable {
public:
    // Appends the entry (insertion order is the stored order) and enters it under its class id; answers
    // the index that the map holds for that id, which is the first entry's when the id came before.
    std::int32_t Add(TClassTableEntry entry);
    // Null for a class id without an entry.
    const TClassTableEntry *Find(const TClassId &id) const;

    const std::vector<TClassTableEntry> &Entries() const noexcept { return mEntries; }

private:
    std::vector<TClassTableEntry> mEntries;
    std::map<TClassId, std::int32_t> mIndexById;
};
