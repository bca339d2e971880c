#pragma once
// TFetchUserFolderDbComponent: the user folders (places of kind 2) that the browser shows: all of them,
// or during a hot-swap those that hold something the target can take.

#include "library/TDatabaseControl.h"
#include "library/THotSwapFilter.h"

#include <cstdint>
#include <span>
#include <vector>

class TFileDatabase;

extern const char KFetchAllUserFolders[];
extern const char KFetchUserFolderByDeviceQuery[];
extern const char KFetchUserFolderForChainQuery[];
extern const char KFetchUserFolderForInstrumentQuery[];
extern const char KFetchUserFoldersForFileTypeQuery[];

class TFetchUserFolderDbComponent final : public TNoopDatabaseComponent {
public:
    // The database is held weakly: the component is one of its members.
    explicit TFetchUserFolderDbComponent(TFileDatabase *database);

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;

    // The place ids of the user folders for the target.
    std::vector<std::int32_t> FetchUserFolders(const THotSwapFilter &filter);

private:
    TWeakPtr<TFileDatabase> mDatabase;
};

// Binds the statement of a hot-swap target (not empty, not of kind 3) and hands it over without
// running it. The device type is bound as its category text, the one "device-type" metadata holds.
TDbStatementRef SBindFetchUserFoldersQuery(TFileDatabase &database, const THotSwapFilter &filter);
