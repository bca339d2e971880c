#pragma once
// The named statements of the upkeep of the library tree: library folders and roots, the queries of a
// rescan and the clean-ups. Each SQL text is one constant, registered in the file database's table of
// statements.

// Library folders (places with their levels), the roots over them, unavailable places, virtual folders and the
// modification date of an entry.
extern const char KDeleteAllFromLibraryFoldersStmt[];
extern const char KDeleteAllFromUnavailPlaceStmt[];
extern const char KLoadLibraryRootsStmt[];
extern const char KSetModDateStmt[];
extern const char KSqlDeleteAllVFolderPatternsStmt[];
extern const char KSqlDeleteAllVFoldersStmt[];
extern const char KUpdateLibraryFoldersLevelStmt[];

// What a rescan compares with the disk. 2020438061 is 'xmp-', the type of XMP side files.
extern const char KHasOutdatedFilesQuery[];
extern const char KSqlDescendantXmpFilesQuery[];
extern const char KSqlFileDataForRescanningQuery[];
extern const char KSqlFilesInFolderForRescanQuery[];
extern const char KSqlFilesWithBrokenPatchRefQuery[];

// Clean-ups of rows the record operations leave behind, and the unused mark (8) and outdated flag (128) of subtrees.
extern const char KDeleteDanglingKeywords[];
extern const char KDeleteUnreferencedAncestorEntriesStmt[];
extern const char KDeleteUnreferencedKeywordsStmt[];
extern const char KDeleteUnreferencedMetadataValuesStmt[];
extern const char KMarkUnusedFilesAsOutdatedStmt[];
extern const char KResetUnusedFilesMarkForTreeStmt[];
extern const char KSqlCleanupUnusedSearchAggregationStmt[];
extern const char KSqlDeleteUnreferencedSearchAggregationValuesStmt[];
extern const char KSqlFileTypeScannerVersionsQuery[];
