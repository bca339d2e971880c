#pragma once
// TCrateDbComponent: the crate view of a folder, which lists its grandchildren (the items inside its
// children), narrowed by a search text and by a hot-swap target that selects by file kind.

#include "library/TDatabaseControl.h"
#include "library/TFileData.h"
#include "library/THotSwapFilter.h"

#include <span>
#include <string>
#include <vector>

class TFileDatabase;

extern const char KAllGrandChildrenHotSwapQuery[];
extern const char KAllGrandChildrenSearchQuery[];
extern const char KAllGrandChildrenWithFileDataQuery[];

class TCrateDbComponent final : public TNoopDatabaseComponent {
public:
    explicit TCrateDbComponent(TFileDatabase *database) : mDatabase(database) {}

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;

    // The search text is UTF-8. A grandparent of 0 or below has no crate; a target that does not
    // select by file kind (kind 2, or value 1) leaves the crate empty.
    std::vector<TFileData> AllGrandChildren(std::int32_t grandparentId, const std::string &text,
                                            const THotSwapFilter &filter);

private:
    TFileDatabase *mDatabase;
};
