#include "shared/oxil-library/LFileSystem.h"

#include "front_end_test_support.h"
#include "library/MetadataKeySqlLookup.h"
#include "library/TFileDatabase.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace {

// SQLite's own trace of the statements a connection runs: counts the "ANALYZE" ones.
int CountAnalyze(unsigned, void *count, void *, void *sql) {
    if (sql != nullptr && std::string_view(static_cast<const char *>(sql)) == "ANALYZE")
        ++*static_cast<int *>(count);
    return 0;
}

// Entries outside every place: the mark flags them all.
void AddUnusedEntries(TFileDatabase &database, int count) {
    for (int index = 0; index < count; ++index)
        database.FindOrCreateFolders(
            TLibraryLocation::FromFolderPath(zorvant::filesystem::u8path("/zrv-gc/e" + std::to_string(index))),
            std::nullopt);
}

TEST(LFileSystemGarbageCollection, SweepsRepeatUntilNothingIsLeftAndThenAnalyzeOnce) {
    SSetMetadataKeyLookup(SMetadataKeyRegistryLookup());
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    fileSystem->OpenInMemoryDatabase();
    // 1000 leaves, then their folder and its root: three sweeps delete, the fourth finds nothing.
    AddUnusedEntries(*fileSystem->GetOpenDatabase(), 1000);
    IFileSystemRescan &rescan = *fileSystem->GetRescanInterface();
    rescan.MarkUnusedFiles();
    EXPECT_EQ(rescan.LoadStatisticCounts().unusedFiles, 1002);

    // Whatever statistics the new library has, so that the sweeps' "ANALYZE" is seen.
    fileSystem->GetOpenDatabase()->Execute("DELETE FROM sqlite_stat1");
    const char *statistics = "SELECT count(*) > 0 FROM sqlite_stat1";
    int analyzed = 0;
    sqlite3_trace_v2(fileSystem->GetOpenDatabase()->GetConnection()->GetConnection(), SQLITE_TRACE_STMT, &CountAnalyze,
                     &analyzed);
    int sweeps = 0;
    while (rescan.DeleteUnusedFilesBatch()) {
        ++sweeps;
        EXPECT_EQ(SQueryText(*fileSystem, statistics), "0");
        EXPECT_EQ(analyzed, 0);
    }
    EXPECT_EQ(sweeps, 3);
    EXPECT_EQ(SQueryText(*fileSystem, statistics), "1");
    EXPECT_EQ(analyzed, 1);
    sqlite3_trace_v2(fileSystem->GetOpenDatabase()->GetConnection()->GetConnection(), 0, nullptr, nullptr);
    EXPECT_EQ(rescan.LoadStatisticCounts().unusedFiles, 0);
    SSetMetadataKeyLookup({});
}

TEST(LFileSystemGarbageCollection, WithoutADatabaseNothingIsSweptAndTheCountsAreZero) {
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    IFileSystemRescan &rescan = *fileSystem->GetRescanInterface();
    EXPECT_NO_THROW(rescan.MarkUnusedFiles());
    EXPECT_NO_THROW(rescan.CleanupInheritedBuiltinContent());
    EXPECT_FALSE(rescan.DeleteUnusedFilesBatch());
    EXPECT_EQ(rescan.LoadStatisticCounts().usedFiles, 0);
}

} // namespace
