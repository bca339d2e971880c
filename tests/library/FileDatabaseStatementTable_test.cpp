/*
 * Guards the table of SQL statements that the library registers. Its names are compared with a
 * list kept by hand, and the table itself is then walked to check that opening a database prepares
 * each entry. SQLite receives every statement with its name in front as an SQL comment, and both
 * the search through the connection's statements and the trace test rely on that prefix. A
 * statement added, renamed or moved in the table therefore needs the same change in kOrder.
 */
#include "library/FileDatabaseStatements.h"

#include "library/TFileDatabase.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Every statement of the library's own table, in the order it is registered.
const std::vector<std::string> kOrder = {
    "KAllChildrenQuery",
    "KAllDescendantFilesQuery",
    "KAllDescendantIdsQuery",
    "KAssignKeywordToFileStmt",
    "KCopyDeviceIdsFromMetadataIntoDevicesForFileIdStmt",
    "KCopyFeValuesStmt",
    "KCopyFileDeviceReferencesFromMetadataIntoFileDevicesForFileIdStmt",
    "KCopyFileIntoQuery",
    "KCopyMetadataRefIntoQuery",
    "KCountChildrenQuery",
    "KCountSubfolderChildrenQuery",
    "KDeleteAllFileDevicesForFileStmt",
    "KDeleteAllFromLibraryFoldersStmt",
    "KDeleteAllFromUnavailPlaceStmt",
    "KDeleteAncestorBottomRelationStmt",
    "KDeleteAncestorRelationsForLeafStmt",
    "KDeleteAncestorRelationsForNodeStmt",
    "KDeleteDanglingKeywords",
    "KDeleteDescendantTreeStmt",
    "KDeleteFeValuesTreeStmt",
    "KDeleteFileStmt",
    "KDeleteKeywordMappingStmt",
    "KDeleteMetadataRefStmt",
    "KDeleteMetadataRefTreeStmt",
    "KDeleteMetadataReferencesForFileId",
    "KDeleteSearchAggregationTreeStmt",
    "KDeleteUnreferencedAncestorEntriesStmt",
    "KDeleteUnreferencedKeywordsStmt",
    "KDeleteUnreferencedMetadataValuesStmt",
    "KDropAllUserKeywordsStmt",
    "KFileFlagsStmt",
    "KFileIdsForKeywordQuery",
    "KFindChildFileQuery",
    "KFindFilesByFileNameInFolderQuery",
    "KFindFilesByFileNameQuery",
    "KFindKeywordInFolderQuery",
    "KFindMetadataValueQuery",
    "KFindPackInFolderQuery",
    "KFindPluginInFolderQuery",
    "KFindRootQuery",
    "KGetDeviceVirtualPathQuery",
    "KGetFileQuery",
    "KGetMetadataSampleDataForFileId",
    "KGetMetadataValuesForFileQuery",
    "KGetNonTransientMetadataValuesForFileQuery",
    "KGetParentIdQuery",
    "KGetPlaceAncestorsStmt",
    "KGetPlaceIdQuery",
    "KGetPluginsPlaceIdQuery",
    "KGetSamplesWithAncestor",
    "KHasOutdatedFilesQuery",
    "KIncreaseUseCountQuery",
    "KIncrementFeValuesUpdateCount",
    "KInsertAncestorRelationStmt",
    "KInsertFileStmt",
    "KInsertLibraryFolderStmt",
    "KInsertMetadataRefValueStmt",
    "KInsertMetadataValueStmt",
    "KInsertUnavailPlaceStmt",
    "KInsertUserKeywordsStmt",
    "KIsFileAFolderQuery",
    "KKeywordIdsForFileQuery",
    "KLoadLibraryRootsStmt",
    "KMarkFilesForVirtualFolderReconsiderationInTreeStmt",
    "KMarkFilesForVirtualFolderReconsiderationStmt",
    "KMarkUnusedFilesAsOutdatedStmt",
    "KMaxUseCountQuery",
    "KResetAllDeviceFolderVisibilityFlagsStmt",
    "KResetUnusedFilesMarkForTreeStmt",
    "KResetVirtualFolderReconsiderationFlagStmt",
    "KResetVisibilityForPresetsOfDevicesByProductIdStmt",
    "KSetDeviceFolderVisibilityFlagsForFilesStmt",
    "KSetModDateStmt",
    "KSetUseCountQuery",
    "KSetVisibilityFlagsForZorvantFolderInfoRecursively",
    "KSetVisibilityFlagsForAllFilesStmt",
    "KSetVisibilityFlagsForFileStmt",
    "KSetVisibilityFlagsForFilesStmt",
    "KSetVisibilityFlagsForFilesUnconditionallyStmt",
    "KSetVisibilityForDeviceFoldersByProductIdStmt",
    "KSetVisibilityForPresetsOfDevicesByProductIdStmt",
    "KSetVisibilityForUnbrowsableFoldersStmt",
    "KSiblingsQuery",
    "KSqlCleanupUnusedSearchAggregationStmt",
    "KSqlDeleteAllVFolderPatternsStmt",
    "KSqlDeleteAllVFoldersStmt",
    "KSqlDeleteUnreferencedSearchAggregationValuesStmt",
    "KSqlDescendantXmpFilesQuery",
    "KSqlFileBelowLibraryRoots",
    "KSqlFileBelowReadOnlyLibraryRootsQuery",
    "KSqlFileDataForRescanningQuery",
    "KSqlFileTypeScannerVersionsQuery",
    "KSqlFilesInFolderForRescanQuery",
    "KSqlFilesWithBrokenPatchRefQuery",
    "KSqlGetFileDataQuery",
    "KSqlGetFileNameByIdQuery",
    "KSqlGetFileTypeForFileQuery",
    "KSqlGetScannerVersionForFileQuery",
    "KSqlGetUserDataQuery",
    "KSqlInsertSearchAggregationStmt",
    "KSqlInsertVFolderPatternStmt",
    "KSqlInsertVFolderStmt",
    "KSqlLoadLibraryFoldersFileIdStmt",
    "KSqlSetAggrIdOnFileStmt",
    "KUpdateCloudManagerDataStmt",
    "KUpdateCrateDataStmt",
    "KUpdateFileNameStmt",
    "KUpdateFileParentIdStmt",
    "KUpdateDeviceIdInFilesStmt",
    "KUpdateDeviceIdInDevicesStmt",
    "KUpdateDeviceIdValueIdInMetadataStmt",
    "KUpdateFileStmt",
    "KUpdateFileWithoutScannerVersionStmt",
    "KUpdateFilesWithPlaceIdAndAncestorToPlaceIdStmt",
    "KUpdateFilesWithPlaceIdToPlaceIdStmt",
    "KUpdateHasFeaturesFlagForFileStmt",
    "KUpdateLibraryFoldersLevelStmt",
    "KUpdateSubtypeStmt",
    "KUseCountQuery",
};

// Asks SQLite itself, not the registry, which statements exist on the connection. Passing null
// gives the first one, and each further call gives the successor until null comes back.
std::set<std::string> PreparedTexts(TFileDatabase &database) {
    // The texts are copied because the pointer from sqlite3_sql lives no longer than its
    // statement. Being a set, it shows that a text was prepared, not how often.
    std::set<std::string> texts;
    // The raw handle is borrowed from the connection object and must not be closed here.
    sqlite3 *connection = database.GetConnection()->GetConnection();
    for (sqlite3_stmt *statement = sqlite3_next_stmt(connection, nullptr); statement != nullptr;
         statement = sqlite3_next_stmt(connection, statement))
        texts.insert(sqlite3_sql(statement));
    return texts;
}

TEST(FileDatabaseStatementTable, TheTableHoldsEveryStatementOfTheLibraryInItsOrder) {
    std::vector<std::string> names;
    for (const TStatementDef &definition : SFileDatabaseStatements())
        names.emplace_back(definition.mName);
    // Comparing whole vectors catches a missing, an extra and a misplaced name alike. The list is
    // not strictly alphabetical, so sorting kOrder would break the match.
    EXPECT_EQ(names, kOrder);
}

TEST(FileDatabaseStatementTable, EveryStatementIsPreparedUnderItsNameOnOpen) {
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    database->OpenInMemory();
    // Taken right after opening, before the test runs a statement of its own, so whatever is found
    // was prepared by the opening.
    const std::set<std::string> prepared = PreparedTexts(*database);
    for (const TStatementDef &definition : SFileDatabaseStatements()) {
        // The registry is searched by the SQL alone, without the name; the prefix belongs to the
        // text handed to SQLite, which the second check looks for.
        EXPECT_NE(TDatabaseControl::FindStatement(database->GetRegistry(), definition.mSql), nullptr)
            << definition.mName;
        // SQLite keeps the text up to the end of the first statement: blanks after a closing ";" are
        // not part of it.
        std::string sql = definition.mSql;
        // With "DELETE FROM t;  " the last semicolon is followed only by blanks, so the text is
        // cut to "DELETE FROM t;". In "a; b" something else follows and nothing is cut, and a text
        // without a semicolon also stays whole. Only spaces count as blanks here; a line break
        // after the semicolon would leave the text as it is.
        if (const std::size_t end = sql.find_last_of(';');
            end != std::string::npos && sql.find_first_not_of(' ', end + 1) == std::string::npos)
            sql.erase(end + 1);
        // One is the most a set can count, so this asks whether the exact text, prefix included,
        // is there.
        EXPECT_EQ(prepared.count("/*" + std::string(definition.mName) + "*/" + sql), 1u) << definition.mName;
    }
}

TEST(FileDatabaseStatementTable, TheSqlTraceShowsTheStatementsName) {
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    database->SetSqlTrace(true);
    database->OpenInMemory();
    // Created after the opening, so that the captured lines come from the call below and not from
    // setting up the schema.
    zorvant::testing::LogCapture log;
    // The call is here to make the library run KMaxUseCountQuery; a new library has 0 as its
    // highest use count.
    EXPECT_EQ(database->GetHighestUseCount(), 0);
    // Name and SQL are searched as one piece, so the prefix must stand directly before the
    // statement, with no blank between them.
    EXPECT_TRUE(log.contains("/*KMaxUseCountQuery*/SELECT MAX(use_count) FROM files")) << log.lines();
}

} // namespace
