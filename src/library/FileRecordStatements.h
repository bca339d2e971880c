#pragma once
// The named statements of the library's file records: the tree of entries in files, its closure in
// ancestors, and what hangs on an entry (metadata rows, feature values, search rows, device
// references). Each SQL text is one constant; the statement registry files a statement under the
// address of its text.

#include "library/TDatabaseControl.h"

#include <cstddef>
#include <cstdint>

extern const char KAllChildrenQuery[];
extern const char KCopyDeviceIdsFromMetadataIntoDevicesForFileIdStmt[];
extern const char KCopyFeValuesStmt[];
extern const char KCopyFileDeviceReferencesFromMetadataIntoFileDevicesForFileIdStmt[];
extern const char KCopyFileIntoQuery[];
extern const char KCopyMetadataRefIntoQuery[];
extern const char KDeleteAllFileDevicesForFileStmt[];
extern const char KDeleteAncestorBottomRelationStmt[];
extern const char KDeleteAncestorRelationsForNodeStmt[];
extern const char KDeleteDescendantTreeStmt[];
extern const char KDeleteFeValuesTreeStmt[];
extern const char KDeleteMetadataRefTreeStmt[];
extern const char KDeleteMetadataReferencesForFileId[];
extern const char KDeleteSearchAggregationTreeStmt[];
extern const char KFileFlagsStmt[];
extern const char KFindChildFileQuery[];
extern const char KFindRootQuery[];
extern const char KGetParentIdQuery[];
extern const char KGetPlaceIdQuery[];
extern const char KIncrementFeValuesUpdateCount[];
extern const char KInsertAncestorRelationStmt[];
extern const char KInsertFileStmt[];
extern const char KIsFileAFolderQuery[];
extern const char KSetVisibilityFlagsForFileStmt[];
extern const char KUpdateFileNameStmt[];
extern const char KUpdateFileParentIdStmt[];
extern const char KUpdateFileStmt[];
extern const char KUpdateFileWithoutScannerVersionStmt[];
extern const char KUpdateFilesWithPlaceIdAndAncestorToPlaceIdStmt[];
extern const char KUpdateHasFeaturesFlagForFileStmt[];
extern const char KFindFilesByFileNameInFolderQuery[];
extern const char KFindFilesByFileNameQuery[];
extern const char KGetDeviceVirtualPathQuery[];
extern const char KGetFileQuery[];
extern const char KGetMetadataSampleDataForFileId[];
extern const char KGetMetadataValuesForFileQuery[];
extern const char KGetNonTransientMetadataValuesForFileQuery[];
extern const char KGetPlaceAncestorsStmt[];
extern const char KGetSamplesWithAncestor[];
extern const char KSqlFileBelowLibraryRoots[];
extern const char KSqlFileBelowReadOnlyLibraryRootsQuery[];
extern const char KSqlGetFileDataQuery[];
extern const char KSqlGetScannerVersionForFileQuery[];
// Metadata rows with their shared string values, the search row, the subtype, and the user and cloud data of an
// entry.
extern const char KDeleteMetadataRefStmt[];
extern const char KFindMetadataValueQuery[];
extern const char KInsertMetadataRefValueStmt[];
extern const char KInsertMetadataValueStmt[];
extern const char KSqlGetFileNameByIdQuery[];
extern const char KSqlInsertSearchAggregationStmt[];
extern const char KSqlSetAggrIdOnFileStmt[];
extern const char KUpdateSubtypeStmt[];
extern const char KSqlGetUserDataQuery[];
extern const char KUpdateCloudManagerDataStmt[];
// Small reads of the tree.
extern const char KCountChildrenQuery[];
extern const char KSiblingsQuery[];
extern const char KSqlGetFileTypeForFileQuery[];
// Keyword, pack and plug-in entries, the keyword links of entries and the working set of user keywords.
extern const char KAssignKeywordToFileStmt[];
extern const char KDeleteKeywordMappingStmt[];
extern const char KDropAllUserKeywordsStmt[];
extern const char KFindKeywordInFolderQuery[];
extern const char KFindPackInFolderQuery[];
extern const char KFindPluginInFolderQuery[];
extern const char KInsertUserKeywordsStmt[];
extern const char KKeywordIdsForFileQuery[];
// Places, unavailable places and virtual folders.
extern const char KGetPluginsPlaceIdQuery[];
extern const char KInsertLibraryFolderStmt[];
extern const char KInsertUnavailPlaceStmt[];
extern const char KSqlInsertVFolderPatternStmt[];
extern const char KSqlInsertVFolderStmt[];
extern const char KSqlLoadLibraryFoldersFileIdStmt[];
extern const char KUpdateFilesWithPlaceIdToPlaceIdStmt[];
// The visibility bits (1 and 2) over subtrees and the virtual-folder reconsideration mark (512). A folder-info
// folder (named 'Zorvant Folder Info', of a folder kind) and everything below it are left out unless the statement
// says otherwise; 2021027885 is 'xvp-', the type of Vexa device files.
extern const char KMarkFilesForVirtualFolderReconsiderationInTreeStmt[];
extern const char KMarkFilesForVirtualFolderReconsiderationStmt[];
extern const char KResetAllDeviceFolderVisibilityFlagsStmt[];
extern const char KResetVirtualFolderReconsiderationFlagStmt[];
extern const char KResetVisibilityForPresetsOfDevicesByProductIdStmt[];
extern const char KSetDeviceFolderVisibilityFlagsForFilesStmt[];
extern const char KSetVisibilityFlagsForAllFilesStmt[];
extern const char KSetVisibilityFlagsForFilesStmt[];
extern const char KSetVisibilityFlagsForFilesUnconditionallyStmt[];
extern const char KSetVisibilityFlagsForZorvantFolderInfoRecursively[];
extern const char KSetVisibilityForDeviceFoldersByProductIdStmt[];
extern const char KSetVisibilityForPresetsOfDevicesByProductIdStmt[];
extern const char KSetVisibilityForUnbrowsableFoldersStmt[];

// The registered statement of the SQL text. The registry is filled by every open, so a text without
// a statement means that the database is not open: that throws the database error "not open".
TDbStatementRef SRegisteredStatement(TDatabaseControl &database, const char *sql);
// Binds ":fileid" and executes the registered statement of the SQL text.
void SExecuteForFile(TDatabaseControl &database, const char *sql, std::int32_t fileId);
// Column 0 of the next row as an int, or the fallback when there is no row.
std::int32_t SNextRowInt(TDbStatementRef &query, std::int32_t fallback);
