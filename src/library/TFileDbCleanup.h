#pragma once
// TFileDbCleanup: the garbage collector of the library database. A mark flags every record outside
// the places in use (8, and 128 for outdated) while the content roots of the core library stay
// protected; sweeps then delete the flagged records in batches, leaves first, with the metadata and
// ancestor rows they leave behind. Beside that it removes built-in content that an upgraded database
// inherited from an older host and that the running host no longer ships. Its log lines begin with
// "DatabaseGC: ".

#include "library/TDatabaseControl.h"
#include "library/TDbStatisticCounts.h"
#include "shared/filesystem/path.h"

#include <cstdint>
#include <span>
#include <vector>

class TFileDatabase;

extern const char KAllInheritedBuiltinContentFoldersQuery[];
extern const char KDeleteOrphanedAncestorPairsStmt[];
extern const char KDeleteOrphanedMetadataStmt[];
extern const char KDeleteSomeUnusedFilesStmt[];
extern const char KFindCoreContentRootFolderIdsQuery[];
extern const char KLoadVariousStatisticCountsQuery[];
extern const char KMarkUnusedFilesStmt[];
extern const char KResetUnusedFilesMarkForFolderStmt[];
extern const char KResetUnusedFilesMarkStmt[];
// Not registered: prepared when an upgrade marks the inherited content.
extern const char KMarkInheritedBuiltinContentSql[];

class TFileDbCleanup final : public TNoopDatabaseComponent {
public:
    explicit TFileDbCleanup(TFileDatabase *database) : mDatabase(database) {}

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;
    // One sweep: deletes at most maxNumber flagged records that are nobody's ancestor; the number
    // deleted. Their parents become leaves for the next call.
    virtual std::int32_t DeleteUnusedFiles(std::int32_t maxNumber);

    void MarkUnusedFiles();
    // All zeros when the query yields no row.
    TDbStatisticCounts LoadStatisticCounts();
    void CleanupInheritedBuiltinContent();
    std::vector<std::int32_t> AllInheritedBuiltinContentFolders();
    // Gives the root folders of the core library pack and of built-in content the inherited mark; runs
    // in the caller's transaction.
    void MarkInheritedBuiltinContent();
    // The folders the running host ships (the core library's slice root, the controller-script
    // folders) lose the inherited mark.
    void UnmarkCurrentBuiltinContent();
    void UnmarkBuiltinContentFolder(const zorvant::filesystem::path &folder);

private:
    TFileDatabase *mDatabase;
};
