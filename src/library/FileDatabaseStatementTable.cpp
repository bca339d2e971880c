/*
 * Defines a few SQL texts and lists the library's statements in one table that serves both
 * registration and callers who want to look through it. RegisterStatements walks the table in
 * order and hands each row to the registry, then builds the keyword lookup and keeps it in
 * mKeywordLookup. SFileDatabaseStatements gives a view of the same table. SRegisteredStatement
 * later finds a statement by its SQL constant, so a constant has to be registered before it can be
 * run. Texts defined in another source file can be listed because the headers declare their arrays
 * extern.
 */
#include "library/FileDatabaseStatements.h"

#include "library/FileRecordStatements.h"
#include "library/LibraryMaintenanceStatements.h"
#include "library/TFileDatabase.h"

#include <iterator>

// The ancestors table pairs an entry with each folder above it at any depth, so one lookup by
// ancestor_id reaches the whole subtree without recursion. For 1 > 2 > 3 the pairs (2,1), (3,1)
// and (3,2) make :ancestorid 1 return 2 and 3, but not 1 itself. The array has external linkage
// because the header declares it extern first; a const array at namespace scope is internal
// otherwise.
const char KAllDescendantFilesQuery[] =
    "SELECT file_id, parent_id, file_type, mod_date, file_size, name   FROM files  WHERE file_id IN (SELECT file_id   "
    "                   FROM ancestors                     WHERE ancestor_id = :ancestorid)";
const char KAllDescendantIdsQuery[] = "SELECT file_id FROM ancestors WHERE ancestor_id = :ancestorid";
// Counts grandchildren, grouped by the name of the folder between. The join pairs a child with its
// folder, so a subfolder without children gives no row rather than a zero, and two subfolders of
// equal name would share one count. With folder A holding three entries and B none, the result is
// the single row (A, 3).
const char KCountSubfolderChildrenQuery[] =
    "SELECT folder.name, COUNT(file.name)   FROM files file, files folder   WHERE folder.file_id = file.parent_id     "
    "AND file.parent_id IN (SELECT file_id FROM files                             WHERE parent_id = :parentid)   GROUP "
    "BY folder.name ";
// Removes just the pairs in which the entry is the lower end. Pairs that name it as an ancestor
// stay, so it fits an entry with nothing below it; KDeleteAncestorRelationsForNodeStmt handles one
// with descendants.
const char KDeleteAncestorRelationsForLeafStmt[] = "DELETE FROM ancestors WHERE file_id = :fileid";
// Takes out the one row and names no descendant or dependent table; KDeleteDescendantTreeStmt is
// the form for a whole subtree.
const char KDeleteFileStmt[] = "DELETE FROM files WHERE file_id = :fileid";
// Reads the keyword links from the keyword's side; KKeywordIdsForFileQuery reads the same table
// from the file's side.
const char KFileIdsForKeywordQuery[] = "SELECT file_id   FROM keywords  WHERE keyw_id = :keywid";
// Leaves the flags alone, unlike KUpdateCloudManagerDataStmt, which writes the same two columns
// and also the sync bit.
const char KUpdateCrateDataStmt[] =
    "UPDATE files    SET edit_source = :editsource,        edit_date = :editdate  WHERE file_id = :fileid";

namespace {

// The library's own statements in the order they are registered.
constexpr TStatementDef kStatements[] = {
    {"KAllChildrenQuery", KAllChildrenQuery},
    {"KAllDescendantFilesQuery", KAllDescendantFilesQuery},
    {"KAllDescendantIdsQuery", KAllDescendantIdsQuery},
    {"KAssignKeywordToFileStmt", KAssignKeywordToFileStmt},
    {"KCopyDeviceIdsFromMetadataIntoDevicesForFileIdStmt", KCopyDeviceIdsFromMetadataIntoDevicesForFileIdStmt},
    {"KCopyFeValuesStmt", KCopyFeValuesStmt},
    {"KCopyFileDeviceReferencesFromMetadataIntoFileDevicesForFileIdStmt",
     KCopyFileDeviceReferencesFromMetadataIntoFileDevicesForFileIdStmt},
    {"KCopyFileIntoQuery", KCopyFileIntoQuery},
    {"KCopyMetadataRefIntoQuery", KCopyMetadataRefIntoQuery},
    {"KCountChildrenQuery", KCountChildrenQuery},
    {"KCountSubfolderChildrenQuery", KCountSubfolderChildrenQuery},
    {"KDeleteAllFileDevicesForFileStmt", KDeleteAllFileDevicesForFileStmt},
    {"KDeleteAllFromLibraryFoldersStmt", KDeleteAllFromLibraryFoldersStmt},
    {"KDeleteAllFromUnavailPlaceStmt", KDeleteAllFromUnavailPlaceStmt},
    {"KDeleteAncestorBottomRelationStmt", KDeleteAncestorBottomRelationStmt},
    {"KDeleteAncestorRelationsForLeafStmt", KDeleteAncestorRelationsForLeafStmt},
    {"KDeleteAncestorRelationsForNodeStmt", KDeleteAncestorRelationsForNodeStmt},
    {"KDeleteDanglingKeywords", KDeleteDanglingKeywords},
    {"KDeleteDescendantTreeStmt", KDeleteDescendantTreeStmt},
    {"KDeleteFeValuesTreeStmt", KDeleteFeValuesTreeStmt},
    {"KDeleteFileStmt", KDeleteFileStmt},
    {"KDeleteKeywordMappingStmt", KDeleteKeywordMappingStmt},
    {"KDeleteMetadataRefStmt", KDeleteMetadataRefStmt},
    {"KDeleteMetadataRefTreeStmt", KDeleteMetadataRefTreeStmt},
    {"KDeleteMetadataReferencesForFileId", KDeleteMetadataReferencesForFileId},
    {"KDeleteSearchAggregationTreeStmt", KDeleteSearchAggregationTreeStmt},
    {"KDeleteUnreferencedAncestorEntriesStmt", KDeleteUnreferencedAncestorEntriesStmt},
    {"KDeleteUnreferencedKeywordsStmt", KDeleteUnreferencedKeywordsStmt},
    {"KDeleteUnreferencedMetadataValuesStmt", KDeleteUnreferencedMetadataValuesStmt},
    {"KDropAllUserKeywordsStmt", KDropAllUserKeywordsStmt},
    {"KFileFlagsStmt", KFileFlagsStmt},
    {"KFileIdsForKeywordQuery", KFileIdsForKeywordQuery},
    {"KFindChildFileQuery", KFindChildFileQuery},
    {"KFindFilesByFileNameInFolderQuery", KFindFilesByFileNameInFolderQuery},
    {"KFindFilesByFileNameQuery", KFindFilesByFileNameQuery},
    {"KFindKeywordInFolderQuery", KFindKeywordInFolderQuery},
    {"KFindMetadataValueQuery", KFindMetadataValueQuery},
    {"KFindPackInFolderQuery", KFindPackInFolderQuery},
    {"KFindPluginInFolderQuery", KFindPluginInFolderQuery},
    {"KFindRootQuery", KFindRootQuery},
    {"KGetDeviceVirtualPathQuery", KGetDeviceVirtualPathQuery},
    {"KGetFileQuery", KGetFileQuery},
    {"KGetMetadataSampleDataForFileId", KGetMetadataSampleDataForFileId},
    {"KGetMetadataValuesForFileQuery", KGetMetadataValuesForFileQuery},
    {"KGetNonTransientMetadataValuesForFileQuery", KGetNonTransientMetadataValuesForFileQuery},
    {"KGetParentIdQuery", KGetParentIdQuery},
    {"KGetPlaceAncestorsStmt", KGetPlaceAncestorsStmt},
    {"KGetPlaceIdQuery", KGetPlaceIdQuery},
    {"KGetPluginsPlaceIdQuery", KGetPluginsPlaceIdQuery},
    {"KGetSamplesWithAncestor", KGetSamplesWithAncestor},
    {"KHasOutdatedFilesQuery", KHasOutdatedFilesQuery},
    {"KIncreaseUseCountQuery", KIncreaseUseCountQuery},
    {"KIncrementFeValuesUpdateCount", KIncrementFeValuesUpdateCount},
    {"KInsertAncestorRelationStmt", KInsertAncestorRelationStmt},
    {"KInsertFileStmt", KInsertFileStmt},
    {"KInsertLibraryFolderStmt", KInsertLibraryFolderStmt},
    {"KInsertMetadataRefValueStmt", KInsertMetadataRefValueStmt},
    {"KInsertMetadataValueStmt", KInsertMetadataValueStmt},
    {"KInsertUnavailPlaceStmt", KInsertUnavailPlaceStmt},
    {"KInsertUserKeywordsStmt", KInsertUserKeywordsStmt},
    {"KIsFileAFolderQuery", KIsFileAFolderQuery},
    {"KKeywordIdsForFileQuery", KKeywordIdsForFileQuery},
    {"KLoadLibraryRootsStmt", KLoadLibraryRootsStmt},
    {"KMarkFilesForVirtualFolderReconsiderationInTreeStmt", KMarkFilesForVirtualFolderReconsiderationInTreeStmt},
    {"KMarkFilesForVirtualFolderReconsiderationStmt", KMarkFilesForVirtualFolderReconsiderationStmt},
    {"KMarkUnusedFilesAsOutdatedStmt", KMarkUnusedFilesAsOutdatedStmt},
    {"KMaxUseCountQuery", KMaxUseCountQuery},
    {"KResetAllDeviceFolderVisibilityFlagsStmt", KResetAllDeviceFolderVisibilityFlagsStmt},
    {"KResetUnusedFilesMarkForTreeStmt", KResetUnusedFilesMarkForTreeStmt},
    {"KResetVirtualFolderReconsiderationFlagStmt", KResetVirtualFolderReconsiderationFlagStmt},
    {"KResetVisibilityForPresetsOfDevicesByProductIdStmt", KResetVisibilityForPresetsOfDevicesByProductIdStmt},
    {"KSetDeviceFolderVisibilityFlagsForFilesStmt", KSetDeviceFolderVisibilityFlagsForFilesStmt},
    {"KSetModDateStmt", KSetModDateStmt},
    {"KSetUseCountQuery", KSetUseCountQuery},
    {"KSetVisibilityFlagsForZorvantFolderInfoRecursively", KSetVisibilityFlagsForZorvantFolderInfoRecursively},
    {"KSetVisibilityFlagsForAllFilesStmt", KSetVisibilityFlagsForAllFilesStmt},
    {"KSetVisibilityFlagsForFileStmt", KSetVisibilityFlagsForFileStmt},
    {"KSetVisibilityFlagsForFilesStmt", KSetVisibilityFlagsForFilesStmt},
    {"KSetVisibilityFlagsForFilesUnconditionallyStmt", KSetVisibilityFlagsForFilesUnconditionallyStmt},
    {"KSetVisibilityForDeviceFoldersByProductIdStmt", KSetVisibilityForDeviceFoldersByProductIdStmt},
    {"KSetVisibilityForPresetsOfDevicesByProductIdStmt", KSetVisibilityForPresetsOfDevicesByProductIdStmt},
    {"KSetVisibilityForUnbrowsableFoldersStmt", KSetVisibilityForUnbrowsableFoldersStmt},
    {"KSiblingsQuery", KSiblingsQuery},
    {"KSqlCleanupUnusedSearchAggregationStmt", KSqlCleanupUnusedSearchAggregationStmt},
    {"KSqlDeleteAllVFolderPatternsStmt", KSqlDeleteAllVFolderPatternsStmt},
    {"KSqlDeleteAllVFoldersStmt", KSqlDeleteAllVFoldersStmt},
    {"KSqlDeleteUnreferencedSearchAggregationValuesStmt", KSqlDeleteUnreferencedSearchAggregationValuesStmt},
    {"KSqlDescendantXmpFilesQuery", KSqlDescendantXmpFilesQuery},
    {"KSqlFileBelowLibraryRoots", KSqlFileBelowLibraryRoots},
    {"KSqlFileBelowReadOnlyLibraryRootsQuery", KSqlFileBelowReadOnlyLibraryRootsQuery},
    {"KSqlFileDataForRescanningQuery", KSqlFileDataForRescanningQuery},
    {"KSqlFileTypeScannerVersionsQuery", KSqlFileTypeScannerVersionsQuery},
    {"KSqlFilesInFolderForRescanQuery", KSqlFilesInFolderForRescanQuery},
    {"KSqlFilesWithBrokenPatchRefQuery", KSqlFilesWithBrokenPatchRefQuery},
    {"KSqlGetFileDataQuery", KSqlGetFileDataQuery},
    {"KSqlGetFileNameByIdQuery", KSqlGetFileNameByIdQuery},
    {"KSqlGetFileTypeForFileQuery", KSqlGetFileTypeForFileQuery},
    {"KSqlGetScannerVersionForFileQuery", KSqlGetScannerVersionForFileQuery},
    {"KSqlGetUserDataQuery", KSqlGetUserDataQuery},
    {"KSqlInsertSearchAggregationStmt", KSqlInsertSearchAggregationStmt},
    {"KSqlInsertVFolderPatternStmt", KSqlInsertVFolderPatternStmt},
    {"KSqlInsertVFolderStmt", KSqlInsertVFolderStmt},
    {"KSqlLoadLibraryFoldersFileIdStmt", KSqlLoadLibraryFoldersFileIdStmt},
    {"KSqlSetAggrIdOnFileStmt", KSqlSetAggrIdOnFileStmt},
    {"KUpdateCloudManagerDataStmt", KUpdateCloudManagerDataStmt},
    {"KUpdateCrateDataStmt", KUpdateCrateDataStmt},
    {"KUpdateFileNameStmt", KUpdateFileNameStmt},
    {"KUpdateFileParentIdStmt", KUpdateFileParentIdStmt},
    {"KUpdateDeviceIdInFilesStmt", KUpdateDeviceIdInFilesStmt},
    {"KUpdateDeviceIdInDevicesStmt", KUpdateDeviceIdInDevicesStmt},
    {"KUpdateDeviceIdValueIdInMetadataStmt", KUpdateDeviceIdValueIdInMetadataStmt},
    {"KUpdateFileStmt", KUpdateFileStmt},
    {"KUpdateFileWithoutScannerVersionStmt", KUpdateFileWithoutScannerVersionStmt},
    {"KUpdateFilesWithPlaceIdAndAncestorToPlaceIdStmt", KUpdateFilesWithPlaceIdAndAncestorToPlaceIdStmt},
    {"KUpdateFilesWithPlaceIdToPlaceIdStmt", KUpdateFilesWithPlaceIdToPlaceIdStmt},
    {"KUpdateHasFeaturesFlagForFileStmt", KUpdateHasFeaturesFlagForFileStmt},
    {"KUpdateLibraryFoldersLevelStmt", KUpdateLibraryFoldersLevelStmt},
    {"KUpdateSubtypeStmt", KUpdateSubtypeStmt},
    {"KUseCountQuery", KUseCountQuery},
};

} // namespace

// The span refers to the static array and stays valid for the whole run, with nothing for the
// caller to free. Its length comes from the array type, so a new table row needs no count to be
// adjusted.
std::span<const TStatementDef> SFileDatabaseStatements() { return kStatements; }

// Needs mDatabase to be open, since the keyword lookup is built against it. A registration that
// throws ends the method at that row, so later rows and the lookup are not set up.
void TFileDatabase::RegisterStatements() {
    // A statement left out of the table, and not registered by a component either, is reported by
    // SRegisteredStatement as kDatabaseNotOpen, so that error can also mean a missing row here.
    for (const TStatementDef &definition : kStatements)
        RegisterStatement(GetRegistry(), definition);
    // A default error_code means success; it is handed to the factory to report a failure.
    std::error_code error;
    mKeywordLookup = zorvant::oxil_library::makeKeywordForFileIdQuery(mDatabase, error);
    // The check follows the assignment, so on failure mKeywordLookup already holds what the
    // factory returned, and the previous lookup is gone.
    ThrowIfError(error);
}
