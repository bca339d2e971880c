/*
 * Checks the rescan side of the file front end against a small library tree: outdated entries, the
 * place an entry belongs to, cleaning of search rows, folder listings and the deletion of trees.
 * The tests build folder entries straight in the database, bring columns into the wanted state
 * with SQL, call the rescan interface and read the result from its answer or with a query. Ids of
 * 0, negative ids and unknown paths appear among the valid ones, because they have to be answered
 * or skipped without an error.
 */
#include "shared/oxil-library/LFileSystem.h"

#include "front_end_test_support.h"
#include "library/MetadataKeySqlLookup.h"
#include "library/TFileDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = zorvant::filesystem;

// A front end on an in-memory library with the place "/zrv-rescan/lib" and folders made on demand.
class TRescanTest : public TInMemoryFrontEndTest {
protected:
    // The base class prepares the front end first. The folder entry has to exist before its id can
    // be registered as a place.
    void SetUp() override {
        TInMemoryFrontEndTest::SetUp();
        mPlaceId = Folder("lib");
        Database().InsertLibraryFolder({mPlaceId, 1, TString("lib")});
    }
    TFileDatabase &Database() { return *mFileSystem->GetOpenDatabase(); }
    IFileSystemRescan &Rescan() { return *mFileSystem->GetRescanInterface(); }
    static fs::path At(const std::string &relative) { return fs::u8path("/zrv-rescan/" + relative); }
    // The folder and its parents, created when missing.
    std::int32_t Folder(const std::string &relative) {
        // Serves for creating and for looking up: a second call with the same path gives the id of
        // the existing entry. A misspelt path would quietly add a new folder.
        return Database().FindOrCreateFolders(TLibraryLocation::FromFolderPath(At(relative)), std::nullopt).mFileId;
    }
    std::string Query(const std::string &sql) { return SQueryText(*mFileSystem, sql.c_str()); }
    // Replaces the whole flags column, so bits to be kept have to be passed again.
    void SetFlags(std::int32_t fileId, std::int32_t flags) {
        Database().Execute(
            ("UPDATE files SET flags = " + std::to_string(flags) + " WHERE file_id = " + std::to_string(fileId))
                .c_str());
    }

    std::int32_t mPlaceId = 0;
};

TEST_F(TRescanTest, AnOutdatedEntryAnywhereBelowCounts) {
    const std::int32_t grandchild = Folder("lib/a/b/c");
    const std::int32_t sibling = Folder("lib/d");
    // The value is 131: bit 128 is what makes the entry count as outdated. The sibling gets the 3
    // alone and must not count.
    SetFlags(grandchild, 128 | 3);
    SetFlags(sibling, 3);
    // The marked folder counts for itself as well as for its ancestors, up to the place; a
    // neighbouring branch stays unaffected.
    const struct {
        const char *mFolder;
        bool mOutdated;
    } cases[] = {
        {"lib", true},
        {"lib/a", true},
        {"lib/a/b/c", true},
        {"lib/d", false},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(Rescan().HasOutdatedFiles(Folder(entry.mFolder)), entry.mOutdated) << entry.mFolder;
    SetFlags(grandchild, 3);
    EXPECT_FALSE(Rescan().HasOutdatedFiles(Folder("lib")));
}

TEST_F(TRescanTest, AnEntryWithoutAPlaceHasPlaceZero) {
    const std::int32_t inPlace = Folder("lib/a");
    const std::int32_t outside = Folder("elsewhere/x");
    const struct {
        const char *mCase;
        std::int32_t mFileId;
        std::int32_t mPlaceId;
    } cases[] = {
        {"below the place", inPlace, mPlaceId},
        {"outside every place", outside, 0},
        {"an id that names nothing", 99999, 0},
        {"id 0", 0, 0},
    };
    for (const auto &entry : cases) {
        // Starts at a value that no case expects, so a call that throws cannot pass for the answer
        // 0.
        std::int32_t placeId = -1;
        EXPECT_NO_THROW(placeId = Rescan().GetPlaceId(entry.mFileId)) << entry.mCase;
        EXPECT_EQ(placeId, entry.mPlaceId) << entry.mCase;
    }
}

// An entry whose aggr_id is NULL must not keep the unreferenced search rows, as a NOT IN over a
// list with a NULL in it would.
TEST_F(TRescanTest, PruningDropsTheUnreferencedSearchRowsAlsoBesideAnEntryWithoutOne) {
    const std::int32_t orphaned = Folder("lib/a");
    Folder("lib/b");
    const std::int32_t rows = std::stoi(Query("SELECT count(*) FROM search_aggregation"));
    // The place, lib/a and lib/b have one search row each at the least, so two can become
    // unreferenced while some remain.
    ASSERT_GE(rows, 3);
    // A second search row for lib/a leaves its first one unreferenced; lib/b loses its link.
    Database().UpdateSearchAggregation(orphaned, TString("a"), nullptr, std::nullopt);
    Database().Execute(("UPDATE files SET aggr_id = NULL WHERE file_id = " + std::to_string(Folder("lib/b"))).c_str());

    Rescan().PruneSearchAggregation();
    // With 3 rows at the start, the second row for lib/a makes 4. Its first row and that of lib/b
    // are unreferenced and go, which leaves 2, or one less than at the start.
    EXPECT_EQ(Query("SELECT count(*) FROM search_aggregation"), std::to_string(rows - 1));
    EXPECT_EQ(Query("SELECT count(*) FROM search_aggregation WHERE ROWID NOT IN "
                    "(SELECT aggr_id FROM files WHERE aggr_id IS NOT NULL)"),
              "0");
    // The opposite check: each link that is left still finds its row, so pruning did not take one
    // that was in use.
    EXPECT_EQ(Query("SELECT count(*) FROM files WHERE aggr_id IN (SELECT ROWID FROM search_aggregation)"),
              Query("SELECT count(*) FROM files WHERE aggr_id IS NOT NULL"));
}

// Folder ids of 0 and below name no folder: the roots (parent 0) are not listed as children.
TEST_F(TRescanTest, RescanQueriesAnswerForKnownFoldersAndPathsOnly) {
    Folder("lib/a/x");
    Folder("lib/a/y");
    std::vector<std::string> names;
    for (const TRescanFileData &data : Rescan().GetFilesInFolderForRescan(Folder("lib/a")))
        names.push_back(data.mName.ToStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(Rescan().GetFilesInFolderForRescan(0).empty());
    EXPECT_TRUE(Rescan().FindDescendantXmpFiles(0).empty());

    const TRescanFileData known = Rescan().GetFileDataForRescanning(At("lib/a/x"));
    EXPECT_EQ(known.mFileId, Folder("lib/a/x"));
    EXPECT_EQ(known.mName, TString("x"));
    EXPECT_EQ(known.mPlaceId, mPlaceId);
    // Uses At and not Folder, since Folder would create the entry that has to be unknown here.
    const TRescanFileData unknown = Rescan().GetFileDataForRescanning(At("lib/a/z"));
    EXPECT_EQ(unknown.mFileId, 0);
    EXPECT_TRUE(unknown.mName.IsEmpty());
}

TEST_F(TRescanTest, DescendantTreesGoTogetherAndIdsThatNameNothingAreSkipped) {
    const std::int32_t first = Folder("lib/a");
    Folder("lib/a/x");
    const std::int32_t second = Folder("lib/b");
    const std::int32_t kept = Folder("lib/c");
    // The valid second id stands behind 0 and -1, so stopping at the first bad id would leave
    // lib/b in place.
    Rescan().DeleteDescendantTrees({first, 0, -1, second});
    EXPECT_EQ(mFileSystem->FindFileIdByPath(At("lib/a/x")), 0);
    EXPECT_EQ(Query("SELECT count(*) FROM files WHERE file_id IN (" + std::to_string(first) + ", " +
                    std::to_string(second) + ")"),
              "0");
    EXPECT_EQ(Query("SELECT count(*) FROM files WHERE file_id = " + std::to_string(kept)), "1");
}

} // namespace
