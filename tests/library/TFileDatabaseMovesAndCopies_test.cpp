/*
 * Runs moves, copies and subtree deletion in TFileDatabase against a small folder tree, then reads
 * the tables back with plain SQL. The fixture registers one folder with two files, plus a file
 * beside it that must survive whatever happens to the folder. Results are checked from both sides:
 * what the new or removed subtree looks like, and that the untouched entries keep their ids,
 * colours and search links. The last test compares snapshots of the library around calls that
 * should have no effect, first alone and then inside an open transaction.
 */
#include "library/TFileDatabase.h"

#include "library_snapshot.h"
#include "record_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace fs = zorvant::filesystem;

class TMovesAndCopies : public TRecordsTest {
protected:
    // The base SetUp has to run first, because it provides the mDatabase used from the next line
    // on.
    void SetUp() override {
        TRecordsTest::SetUp();
        mFolder = mDatabase->AddOrUpdateFile(MakeFolder("lib/src"), std::nullopt);
        mFirst = mDatabase->AddOrUpdateFile(WriteFile("lib/src/x.wav", "x"), std::nullopt);
        mSecond = mDatabase->AddOrUpdateFile(WriteFile("lib/src/y.wav", "y"), std::nullopt);
        mOther = mDatabase->AddOrUpdateFile(WriteFile("lib/other.wav", "o"), std::nullopt);
        // A coloured file: a move that touched it would mark it for export.
        Execute("UPDATE files SET colors = 5 WHERE file_id = " + Id(mFirst));
        // Made as a folder but not registered, so a later copy gets a target whose parent was
        // never passed to AddOrUpdateFile.
        MakeFolder("lib/copy");
    }

    // Ids of the registered entries. 0 stands for no entry, which is why the copy test first
    // asserts that mFolder is above 0.
    std::int32_t mFolder = 0;
    std::int32_t mFirst = 0;
    std::int32_t mSecond = 0;
    std::int32_t mOther = 0;
};

TEST_F(TMovesAndCopies, CopyFileToPathGivesTheSubtreeNewIdsWithoutSearchRowsOrColours) {
    ASSERT_GT(mFolder, 0);
    // The library follows a copy made on disk.
    MakeFolder("lib/copy/src");
    // The call updates the records for a folder that already exists at the target, and returns the
    // id of the entry that now stands for it.
    const std::int32_t copy = mDatabase->CopyFileToPath(mFolder, Mem("lib/copy/src"), true);
    ASSERT_GT(copy, 0);
    EXPECT_NE(copy, mFolder);
    EXPECT_EQ(mDatabase->FindFileIdByPath(Mem("lib/copy/src")), copy);
    // The ancestors table pairs an entry with the entries above it, so this selects what lies
    // below the copy at every depth. The folder src is missing from the names expected next, so an
    // entry is not paired with itself.
    const std::string below = "(SELECT file_id FROM ancestors WHERE ancestor_id = " + Id(copy) + ")";
    EXPECT_EQ(Query("SELECT name FROM files WHERE file_id IN " + below + " ORDER BY name"), "x.wav,y.wav");
    // A move would keep the ids of x.wav and y.wav. A copy must not reuse them, so neither may
    // turn up below the new folder.
    EXPECT_EQ(Count("files WHERE file_id IN " + below + " AND file_id IN (" + Id(mFirst) + ", " + Id(mSecond) + ")"),
              "0");
    // 1 is the column's default colour. The source x.wav has colour 5, so a copy that carried the
    // column over would be counted here.
    EXPECT_EQ(Count("files WHERE file_id IN " + below + " AND (aggr_id IS NOT NULL OR colors <> 1)"), "0");
    // The subselect leaves out the copied folder itself, so its search link is checked separately.
    EXPECT_EQ(Column("aggr_id IS NULL", copy), "1");
    // The source stays as it was.
    EXPECT_EQ(mDatabase->FindFileIdByPath(Mem("lib/src/x.wav")), mFirst);
    EXPECT_EQ(Column("colors", mFirst), "5");
    EXPECT_EQ(Column("aggr_id IS NOT NULL", mFirst), "1");
}

TEST_F(TMovesAndCopies, DeleteDescendantTreeDropsTheSubtreeAndLeavesItsSearchRows) {
    // Two rows reach the deleted tree in different ways: this one belongs to a deleted file, while
    // the next belongs to the surviving other.wav and has the deleted folder's id as its value.
    // Both must go, hence the later count of 0 for the whole table.
    Execute("INSERT INTO metadata (file_id, key, value_id) VALUES (" + Id(mFirst) +
            ", metadatakeyid('builtin-content'), 120)");
    Execute("INSERT INTO metadata (file_id, key, value_id) VALUES (" + Id(mOther) + ", metadatakeyid('patch-file'), " +
            Id(mFolder) + ")");
    // Taken before the deletion, since the rows in this table are expected to outlive the files
    // they were made for.
    const std::string searchRows = Count("search_aggregation");

    mDatabase->DeleteDescendantTree(mFolder);
    EXPECT_EQ(Count("files WHERE file_id IN (" + Id(mFolder) + ", " + Id(mFirst) + ", " + Id(mSecond) + ")"), "0");
    // The id is looked for in both columns, so this covers the folder as a child as well as an
    // ancestor.
    EXPECT_EQ(Count("ancestors WHERE " + Id(mFolder) + " IN (file_id, ancestor_id)"), "0");
    EXPECT_EQ(Count("metadata"), "0");
    EXPECT_EQ(mDatabase->FindFileIdByPath(Mem("lib/other.wav")), mOther);
    EXPECT_EQ(Count("search_aggregation"), searchRows);
}

// A move or copy that changes nothing writes nothing, also inside a caller's transaction: the caller's
// own write then still commits.
TEST_F(TMovesAndCopies, IdleMovesAndCopiesLeaveEveryTableAsItWas) {
    // Looks up the top-level entry above the folder instead of assuming its name, for use as the
    // target of the last case.
    const std::string rootName = Query("SELECT name FROM files WHERE parent_id = 0 AND file_id IN (SELECT ancestor_id "
                                       "FROM ancestors WHERE file_id = " +
                                       Id(mFolder) + ")");
    ASSERT_FALSE(rootName.empty());
    // The answer is the entry's own id where the target is its present place, and 0 where the move
    // to a root is turned down.
    struct Case {
        const char *what;
        std::function<std::int32_t()> call;
        std::int32_t answer;
    };
    // The lambdas capture by reference and run twice per case, so they must leave nothing behind
    // that would change the second run.
    const std::vector<Case> cases = {
        {"a file moved to its own path", [&] { return mDatabase->MoveFileToPath(mFirst, Mem("lib/src/x.wav")); },
         mFirst},
        {"a folder moved to its own path", [&] { return mDatabase->MoveFileToPath(mFolder, Mem("lib/src")); }, mFolder},
        {"a file copied onto itself", [&] { return mDatabase->CopyFileToPath(mFirst, Mem("lib/src/x.wav"), false); },
         mFirst},
        {"a folder below a root moved to a root",
         [&] {
             TLibraryLocation rootLocation;
             rootLocation.mKind = KPathLocation;
             rootLocation.mRoot = TString::FromUtf8(rootName);
             rootLocation.mIsFolder = true;
             return mDatabase->MoveOrRenameFile(mFolder, rootLocation);
         },
         0},
    };
    for (const Case &test : cases) {
        const std::string before = SLibrarySnapshot(*mDatabase);
        // Kept as text so that the caller's test write can be undone before the final comparison.
        const std::string modDate = Column("mod_date", mOther);
        EXPECT_EQ(test.call(), test.answer) << test.what;
        EXPECT_EQ(SLibrarySnapshot(*mDatabase), before) << test.what;

        zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
        // This is the caller's own write. It touches other.wav, which none of the cases moves or
        // copies, so a lost value can only come from the transaction.
        mDatabase->SetModDate(mOther, 4242);
        EXPECT_EQ(test.call(), test.answer) << test.what;
        EXPECT_NO_THROW(SCommitTransaction(transaction)) << test.what;
        EXPECT_EQ(Column("mod_date", mOther), "4242") << test.what;
        // Puts the old date back after the commit. Without this the value 4242 would stay behind
        // and carry over into the next case.
        mDatabase->SetModDate(mOther, std::stoll(modDate));
        EXPECT_EQ(SLibrarySnapshot(*mDatabase), before) << test.what;
    }
}

} // namespace
