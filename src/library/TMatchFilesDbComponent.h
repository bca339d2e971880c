#pragma once
// TMatchFilesDbComponent: the children of a library folder as the browser lists them, narrowed by a
// search text and by a hot-swap target. Under a target the list keeps what fits it and the folders
// below which something fits; in a search list a folder found only through what lies below it is no
// direct match.

#include "library/TDatabaseControl.h"
#include "library/TFileData.h"
#include "library/THotSwapFilter.h"

#include <span>
#include <string>
#include <vector>

class TFileDatabase;

extern const char KAllChildrenHotSwapByDeviceTypeAndSearchQuery[];
extern const char KAllChildrenHotSwapByDeviceTypeQuery[];
extern const char KAllChildrenHotSwapByFileTypeAndSearchQuery[];
extern const char KAllChildrenHotSwapByFileTypeQuery[];
extern const char KAllChildrenHotSwapChainInRackAndSearchQuery[];
extern const char KAllChildrenHotSwapChainInRackQuery[];
extern const char KAllChildrenHotSwapInstrumentAndSearchQuery[];
extern const char KAllChildrenHotSwapInstrumentQuery[];
extern const char KAllChildrenSearchQuery[];
extern const char KAllChildrenWithFileDataQuery[];

class TMatchFilesDbComponent final : public TNoopDatabaseComponent {
public:
    explicit TMatchFilesDbComponent(TFileDatabase *database) : mDatabase(database) {}

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;

    // The search text is UTF-8; one of at most two columns lists without searching. Folder 0 lists
    // the roots.
    std::vector<TFileData> AllChildren(std::int32_t folderId, const std::string &text, const THotSwapFilter &filter);

private:
    TFileDatabase *mDatabase;
};

// Each binds the statement its arguments choose and hands it over without running it. The hot-swap
// binders give no statement for a filter kind they do not know.
TDbStatementRef SBindAllChildrenHotSwapQuery(TFileDatabase &database, std::int32_t folderId,
                                             const THotSwapFilter &filter);
TDbStatementRef SBindAllChildrenHotSwapSearchQuery(TFileDatabase &database, std::int32_t folderId,
                                                   const std::string &text, const THotSwapFilter &filter);
TDbStatementRef SBindAllChildrenSearchQuery(TFileDatabase &database, std::int32_t folderId, const std::string &text);
TDbStatementRef SBindAllChildrenWithFileDataQuery(TFileDatabase &database, std::int32_t folderId);
