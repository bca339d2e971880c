#pragma once
// TImportExportDbComponent: the user's colours of library items and the two flags that drive the
// exchange of user data (colours and keywords) between the library and the items' files on disk:
// pending export (32, the item's user data changed here and must be written out) and pending
// re-import (64, on a folder whose stored user data must be read in again). It also collects what
// there is to export.
//
// A colour set is an int32 whose bit for colour index i is 1 << (i % 32); every write sets bit 0
// (the value 1 means no colour) and every reader clears it.

#include "library/TDatabaseControl.h"
#include "library/TFileData.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class TFileDatabase;

extern const char KFileWithColorExistsQuery[];
extern const char KGetAllFoldersNeedingReimportQuery[];
extern const char KGetAllNonExportedItemsQuery[];
extern const char KDescendantFilesWithColorsQuery[];
extern const char KGetNonFolderChildrenWithColorsQuery[];
extern const char KGetUserKeywordAssignedItemsForPlaceQuery[];
extern const char KGetNonFolderChildrenWithUserKeywordsQuery[];
extern const char KGetExportDataForFolderQuery[];
extern const char KGetExportDataForPlaceQuery[];
extern const char KGetExportableMetadataQuery[];
extern const char KGetFileExportDataQuery[];
extern const char KResetColorForItemAndDescendantsStmt[];
extern const char KResetColorForItemAndNonFolderChildrenStmt[];
extern const char KResetPendingExportFlagStmt[];
extern const char KResetPendingReimportFlagStmt[];
extern const char KSetAllColorsAndPendingExportStmt[];
extern const char KSetAllColorsStmt[];
extern const char KSetColorAndPendingExportStmt[];
extern const char KSetColorStmt[];
extern const char KSetPendingExportFlagForColoredFileStmt[];
extern const char KSetPendingReimportFlagForFolderStmt[];
extern const char KUnsetColorAndPendingExportStmt[];
extern const char KUnsetColorStmt[];

// Every coloured item becomes pending export; also a step of the schema upgrade.
extern const char kSetPendingExportForAllColoredFilesSql[];

class TImportExportDbComponent final : public TNoopDatabaseComponent {
public:
    explicit TImportExportDbComponent(TFileDatabase *database) : mDatabase(database) {}

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;

    // The mask of a colour index (0 or more): 1 << (index % 32).
    static std::int32_t SColorMask(std::int32_t colorIndex);

    // Each in a transaction of its own.
    void SetAllColors(std::int32_t fileId, std::int32_t colors, bool pendingExport);
    // A single colour change always marks the item pending export.
    void SetColor(std::int32_t fileId, std::int32_t colorIndex, bool set);
    void ResetPendingExportFlag(const std::vector<std::int32_t> &fileIds);
    void ResetPendingReimportFlag(const std::vector<std::int32_t> &fileIds);
    // The folder and its direct children whose file_kind is not exactly 0x300.
    void ResetColorForItemAndNonFolderChildren(std::int32_t folderId);
    void ResetColorForItemAndDescendants(std::int32_t rootId);

    // These join the caller's transaction; an id of 0 or less changes nothing.
    void SetPendingReimportFlagForFolder(std::int32_t folderId);
    void SetPendingExportFlagForColoredFile(std::int32_t fileId);
    void SetPendingExportFlagForAllColoredFiles();

    // The queries that take an id answer empty without running for an id of 0 or less.
    bool FileWithColorExists(std::int32_t colorIndex);
    std::optional<TExportData> GetFileExportData(std::int32_t fileId);
    // The non-folder children of the folder.
    std::vector<TExportData> GetExportDataForFolder(std::int32_t parentId);
    // Everything below the place.
    std::vector<TExportData> GetExportDataForPlace(std::int32_t placeId);
    std::vector<TExportData> GetAllNonExportedItems();
    std::vector<std::int32_t> GetAllFoldersNeedingReimport();
    std::vector<std::int32_t> GetNonFolderChildrenWithColors(std::int32_t parentId);
    std::vector<std::int32_t> DescendantFilesWithColors(std::int32_t placeId);
    // A child once per user-keyword value it has.
    std::vector<std::int32_t> GetNonFolderChildrenWithUserKeywords(std::int32_t parentId);
    std::vector<std::int32_t> GetUserKeywordAssignedItemsForPlace(std::int32_t placeId);

private:
    void ExecuteForFile(const char *sql, const char *parameter, std::int32_t fileId);
    void ExecuteForEach(const char *sql, const std::vector<std::int32_t> &fileIds);
    std::vector<std::int32_t> IdsFor(const char *sql, const char *parameter, std::int32_t id);
    std::vector<TExportData> ExportDataFor(const char *sql, const char *parameter, std::int32_t id);

    TFileDatabase *mDatabase;
};
