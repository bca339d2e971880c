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
extern const char KSetPendingReimportFlagForFolderStmt[];
extern const char KSetPendingExportFlagForColoredFileStmt[];

// In registration order.
extern const TStatementDef kFileRecordStatements[];
extern const std::size_t kFileRecordStatementCount;

// The registered statement of the SQL text. The registry is filled by every open, so a text without
// a statement means that the database is not open: that throws the database error "not open".
TDbStatementRef SRegisteredStatement(TDatabaseControl &database, const char *sql);
// Column 0 of the next row as an int, or the fallback when there is no row.
std::int32_t SNextRowInt(TDbStatementRef &query, std::int32_t fallback);
