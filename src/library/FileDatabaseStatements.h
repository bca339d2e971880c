#pragma once
// The table of TFileDatabase's own named statements, registered in its order on every open before
// the components register theirs, and the statements of the use counts and device-id renames. The
// SQL of the record operations is declared in FileRecordStatements.h.

#include "library/TDatabaseControl.h"

#include <span>

// Use counts and device identifiers.
extern const char KIncreaseUseCountQuery[];
extern const char KMaxUseCountQuery[];
extern const char KSetUseCountQuery[];
extern const char KUpdateDeviceIdInDevicesStmt[];
extern const char KUpdateDeviceIdInFilesStmt[];
extern const char KUpdateDeviceIdValueIdInMetadataStmt[];
extern const char KUseCountQuery[];

// Prepared with the others and run by no operation of the library.
extern const char KAllDescendantFilesQuery[];
extern const char KAllDescendantIdsQuery[];
extern const char KCountSubfolderChildrenQuery[];
extern const char KDeleteAncestorRelationsForLeafStmt[];
extern const char KDeleteFileStmt[];
extern const char KFileIdsForKeywordQuery[];
extern const char KUpdateCrateDataStmt[];

// In registration order.
std::span<const TStatementDef> SFileDatabaseStatements();
