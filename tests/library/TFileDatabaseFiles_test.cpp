/*
 * Exercises adding, finding, moving, copying and removing file entries, and checks after each step
 * that paths, ancestor rows, places and flags still agree. Every test starts with a new in-memory
 * database and reads it through small SQL helpers. Most tests use invented paths; the folder move
 * and the copy work on a real temporary folder. The order matters where state is set by hand,
 * since an entry takes its flags and place at insertion and a move judges the stored colours.
 */
#include "library/TFileDatabase.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fs = zorvant::filesystem;

// Holds the database and thin helpers over it. Ids are compared as text, because the query helper
// returns text.
class TFileRecords : public ::testing::Test {
protected:
    void SetUp() override {
        mDatabase = new TFileDatabase(KDbOptionMayCreate);
        mDatabase->OpenInMemory();
    }

    // Column 0 of the first row as text, "" without a row; several rows are joined with ",".
    std::string Query(const std::string &sql) {
        TDbStatementRef query = mDatabase->GetConnection()->CreateStatement(TString::FromUtf8(sql));
        std::string result;
        while (query->Next()) {
            std::string value;
            query->GetColumnText(0, value);
            // The comma depends on the text gathered so far, so empty values at the start leave no
            // trace: rows "" and "a" give "a", not ",a".
            result += (result.empty() ? "" : ",") + value;
        }
        return result;
    }
    // The column may be any SQL expression, as it is pasted into the statement. This lets one call
    // compare several columns joined with ||. A missing entry gives "", which the tests use to
    // show that a row is gone.
    std::string Column(const char *column, std::int32_t fileId) {
        return Query(std::string("SELECT ") + column + " FROM files WHERE file_id = " + std::to_string(fileId));
    }
    // Sorted by id, which lists the root first in these tests because a parent is inserted before
    // its children.
    std::string Ancestors(std::int32_t fileId) {
        return Query("SELECT ancestor_id FROM ancestors WHERE file_id = " + std::to_string(fileId) +
                     " ORDER BY ancestor_id");
    }
    // The strategy is tied to the database and lives for this one call. No metadata is passed, and
    // the result is the id of the last path element.
    std::int32_t Add(const char16_t *path) {
        TFileDatabase::TFileNameResourceIdentityStrategy strategy(mDatabase.Get());
        return mDatabase->AddOrUpdateResource(TLibraryLocation::FromPath(fs::path(path), 0), std::nullopt, strategy);
    }
    std::int32_t Id(const char16_t *path) { return mDatabase->FindFileIdByPath(fs::path(path)); }
    static std::string Text(std::int32_t value) { return std::to_string(value); }

    TPtr<TFileDatabase> mDatabase;
};

TEST_F(TFileRecords, AddingAPathCreatesItsRootAndFolders) {
    const std::int32_t file = Add(u"/zrv-none/a/x.wav");
    ASSERT_GT(file, 0);
    const std::int32_t root = Id(u"/");
    const std::int32_t top = Id(u"/zrv-none");
    const std::int32_t folder = Id(u"/zrv-none/a");
    ASSERT_GT(root, 0);
    EXPECT_EQ(Id(u"/zrv-none/a/x.wav"), file);

    EXPECT_EQ(Column("parent_id || ' ' || place_id || ' ' || flags || ' ' || name", root), "0 0 3 /");
    EXPECT_EQ(Column("file_type", root), Text(static_cast<std::int32_t>(KFolderTypeId)));
    EXPECT_EQ(Ancestors(root), "");
    EXPECT_EQ(Column("file_type || ' ' || mod_date || ' ' || parent_id", folder),
              Text(static_cast<std::int32_t>(KFolderTypeId)) + " 0 " + Text(top));
    EXPECT_EQ(Column("file_kind & 0x300 <> 0", folder), "1");
    // The list holds all levels above the file, not only its parent.
    EXPECT_EQ(Ancestors(file), Text(root) + "," + Text(top) + "," + Text(folder));
    EXPECT_EQ(Column("file_type", file), Text(static_cast<std::int32_t>(KNoFileTypeId)));

    // The same path again is the same entry.
    EXPECT_EQ(Add(u"/zrv-none/a/x.wav"), file);
    // The four entries are the root, zrv-none, a and x.wav, so adding the path twice created
    // nothing more.
    EXPECT_EQ(Query("SELECT count(*) FROM files"), "4");
}

TEST_F(TFileRecords, FindFileIdByPathAnswersZeroForMissingLevels) {
    Add(u"/zrv-none/a/x.wav");
    // The cases fail at different depths: a missing folder, a missing file in a known folder, an
    // unknown root and an empty path. Each answers 0.
    EXPECT_EQ(Id(u"/zrv-none/b/x.wav"), 0);
    EXPECT_EQ(Id(u"/zrv-none/a/y.wav"), 0);
    EXPECT_EQ(Id(u"//server/a/x.wav"), 0);
    EXPECT_EQ(Id(u""), 0);
}

TEST_F(TFileRecords, NewEntriesTakeTheFlagsAndPlaceOfTheirParent) {
    // If the insertion fails, the id becomes 0 and the comparisons below fail instead of using a
    // stray id.
    const std::int32_t folder = Add(u"/zrv-none/place/x.wav") > 0 ? Id(u"/zrv-none/place") : 0;
    // 131 is 128 + 3. The new file is expected with 3, so bit 128 is not inherited.
    mDatabase->Execute("UPDATE files SET flags = 131 WHERE name = 'place'");
    mDatabase->Execute(
        ("INSERT INTO places (file_id, folder_kind, level, name) VALUES (" + Text(folder) + ", 1, 0, 'Place')")
            .c_str());
    const std::int32_t inPlace = Add(u"/zrv-none/place/y.wav");
    EXPECT_EQ(Column("flags || ' ' || place_id", inPlace), "3 " + Text(folder));
    // The call creates sub first, which takes the place from its parent, and z.wav then takes it
    // from sub. The place thus reaches any depth without a search upwards.
    const std::int32_t deeper = Add(u"/zrv-none/place/sub/z.wav");
    EXPECT_EQ(Column("place_id", deeper), Text(folder));
}

TEST_F(TFileRecords, MovingInsideTheFolderRenamesAndFlagsTheFolder) {
    const std::int32_t file = Add(u"/zrv-none/a/x.wav");
    const std::int32_t folder = Id(u"/zrv-none/a");
    const std::string ancestors = Ancestors(file);
    // Set before the move, because the move reads the stored colours to decide whether the file
    // gets flag 32.
    mDatabase->Execute("UPDATE files SET colors = 4 WHERE name = 'x.wav'");

    // Within one folder only the name changes: the id and the ancestor rows stay, and the folder
    // receives flag 64.
    EXPECT_EQ(mDatabase->MoveFileToPath(file, fs::path(u"/zrv-none/a/renamed.wav")), file);
    EXPECT_EQ(Id(u"/zrv-none/a/renamed.wav"), file);
    EXPECT_EQ(Id(u"/zrv-none/a/x.wav"), 0);
    EXPECT_EQ(Ancestors(file), ancestors);
    EXPECT_EQ(Column("flags & 64", folder), "64");
    // A colour-labelled file waits for export.
    EXPECT_EQ(Column("flags & 32", file), "32");
}

TEST_F(TFileRecords, MovingToAnotherFolderReplacesTheEntryThere) {
    const std::int32_t file = Add(u"/zrv-none/a/x.wav");
    const std::int32_t other = Add(u"/zrv-none/b/x.wav");
    const std::int32_t folderB = Id(u"/zrv-none/b");

    // The target path is taken already. The moved file keeps its own id, and the entry that was
    // there disappears with its ancestor rows; otherwise one path would lead to two entries.
    EXPECT_EQ(mDatabase->MoveFileToPath(file, fs::path(u"/zrv-none/b/x.wav")), file);
    EXPECT_EQ(Id(u"/zrv-none/b/x.wav"), file);
    EXPECT_EQ(Column("file_id", other), "");
    EXPECT_EQ(Ancestors(other), "");
    EXPECT_EQ(Column("parent_id", file), Text(folderB));
    EXPECT_EQ(Ancestors(file), Text(Id(u"/")) + "," + Text(Id(u"/zrv-none")) + "," + Text(folderB));
    // Colours 1 (none): no export flag.
    EXPECT_EQ(Column("flags & 32", file), "0");
}

TEST_F(TFileRecords, MovingAFolderTakesItsSubtreeIntoTheNewPlace) {
    zorvant::testing::TempFolder disk;
    std::filesystem::create_directories(disk.file("old/f/g"));
    std::filesystem::create_directories(disk.file("new"));
    const fs::path old = disk / "old";
    // The pointer from c_str() belongs to a temporary string, which lives until the end of the
    // statement and so outlasts the call.
    Add((disk.root().native() + u"/old/f/g/x.wav").c_str());
    Add((disk.root().native() + u"/old/f/y.wav").c_str());
    Add((disk.root().native() + u"/new/z.wav").c_str());
    const std::int32_t oldFolder = mDatabase->FindFileIdByPath(old);
    const std::int32_t newFolder = mDatabase->FindFileIdByPath(disk / "new");
    const std::int32_t moved = mDatabase->FindFileIdByPath(disk / "old/f");
    const std::int32_t deep = mDatabase->FindFileIdByPath(disk / "old/f/g/x.wav");
    // Places only take effect for entries inserted after them, so the place ids are set by hand.
    mDatabase->Execute(("INSERT INTO places (file_id, folder_kind, level, name) VALUES (" + Text(oldFolder) +
                        ", 1, 0, 'Old'), (" + Text(newFolder) + ", 1, 0, 'New')")
                           .c_str());
    // Gives f, g and both files below them the old place, so that the check after the move can see
    // it change.
    mDatabase->Execute(("UPDATE files SET place_id = " + Text(oldFolder) + " WHERE file_id IN (SELECT file_id FROM " +
                        "ancestors WHERE ancestor_id = " + Text(oldFolder) + ")")
                           .c_str());

    // The folder is moved on disk first, and the database is then told where it is now.
    std::filesystem::rename(disk.file("old/f"), disk.file("new/f"));
    EXPECT_EQ(mDatabase->MoveFileToPath(moved, disk / "new/f"), moved);
    // The file two levels down keeps its id and is found under the new path, so the subtree is
    // moved and not created again.
    EXPECT_EQ(mDatabase->FindFileIdByPath(disk / "new/f/g/x.wav"), deep);
    EXPECT_EQ(mDatabase->FindFileIdByPath(disk / "old/f"), 0);
    EXPECT_EQ(Query("SELECT count(*) FROM ancestors WHERE ancestor_id = " + Text(oldFolder)), "0");
    // Below new there are now z.wav, f, g, x.wav and y.wav, which makes five rows.
    EXPECT_EQ(Query("SELECT count(*) FROM ancestors WHERE ancestor_id = " + Text(newFolder)), "5");
    // DISTINCT reduces the moved folder and everything below it to one value, so a single entry
    // left in the old place would add a second id to the result.
    EXPECT_EQ(Query("SELECT DISTINCT place_id FROM files WHERE file_id IN (SELECT file_id FROM ancestors WHERE "
                    "ancestor_id = " +
                    Text(moved) + ") OR file_id = " + Text(moved)),
              Text(newFolder));
    // Moving a folder flags no folder.
    EXPECT_EQ(Column("flags & 64", oldFolder), "0");
}

TEST_F(TFileRecords, RenameFileCopiesTheSubtreeWithNewIds) {
    zorvant::testing::TempFolder disk;
    std::filesystem::create_directories(disk.file("src/sub"));
    std::filesystem::create_directories(disk.file("copy"));
    Add((disk.root().native() + u"/src/sub/x.wav").c_str());
    const std::int32_t source = mDatabase->FindFileIdByPath(disk / "src");
    const std::int32_t file = mDatabase->FindFileIdByPath(disk / "src/sub/x.wav");
    // One metadata row and one feature row are attached to the source file. The metadata row is
    // expected again under the id of the copied file.
    mDatabase->Execute(("INSERT INTO metadata VALUES (" + Text(file) + ", 7, 9)").c_str());
    mDatabase->Execute(("INSERT INTO fe_values VALUES (" + Text(file) + ", x'00', 5)").c_str());

    const TLibraryLocation target = TLibraryLocation::FromPath(disk / "copy", 71);
    // With true the source stays and the copy gets new ids. The target path names the copy itself
    // and not a folder to put it in, so src/sub/x.wav turns up as copy/sub/x.wav.
    const std::int32_t copy = mDatabase->RenameFile(source, target, true);
    ASSERT_GT(copy, 0);
    EXPECT_NE(copy, source);
    EXPECT_EQ(mDatabase->FindFileIdByPath(disk / "copy"), copy);
    EXPECT_EQ(mDatabase->FindFileIdByPath(disk / "src/sub/x.wav"), file);
    const std::int32_t copiedFile = mDatabase->FindFileIdByPath(disk / "copy/sub/x.wav");
    ASSERT_GT(copiedFile, 0);
    EXPECT_NE(copiedFile, file);
    EXPECT_EQ(Query("SELECT key || ' ' || value_id FROM metadata WHERE file_id = " + Text(copiedFile)), "7 9");
    // The copied file carries bit 1024 in its flags.
    EXPECT_EQ(Column("flags & 1024", copiedFile), "1024");
    EXPECT_EQ(Query("SELECT value FROM fe_values_record WHERE key = 'update_count'"), "0");
    // The ancestors of the copied file must name the new top folder.
    EXPECT_EQ(Ancestors(copiedFile).find(Text(copy)) != std::string::npos, true);
}

TEST_F(TFileRecords, RemoveFileDeletesTheSubtreeAndFlagsTheFolderOfAFile) {
    const std::int32_t file = Add(u"/zrv-none/a/x.wav");
    Add(u"/zrv-none/a/b/y.wav");
    const std::int32_t folder = Id(u"/zrv-none/a");
    const std::int32_t sub = Id(u"/zrv-none/a/b");
    mDatabase->Execute(("INSERT INTO fe_values VALUES (" + Text(file) + ", x'00', 5)").c_str());

    // Removing a single file flags its folder with 64 and takes the file's feature row along.
    mDatabase->RemoveFile(file);
    EXPECT_EQ(Id(u"/zrv-none/a/x.wav"), 0);
    EXPECT_EQ(Column("flags & 64", folder), "64");
    EXPECT_EQ(Query("SELECT count(*) FROM fe_values"), "0");
    EXPECT_EQ(Query("SELECT value FROM fe_values_record WHERE key = 'update_count'"), "0");

    // Clears the flag set by the first removal, so the last folder check speaks only about the
    // second one.
    mDatabase->Execute("UPDATE files SET flags = 3");
    // Removing a folder also removes y.wav and the ancestor rows below it, but does not flag the
    // folder above.
    mDatabase->RemoveFile(sub);
    EXPECT_EQ(Id(u"/zrv-none/a/b"), 0);
    EXPECT_EQ(Query("SELECT count(*) FROM files WHERE name = 'y.wav'"), "0");
    EXPECT_EQ(Query("SELECT count(*) FROM ancestors WHERE ancestor_id = " + Text(sub)), "0");
    EXPECT_EQ(Column("flags & 64", folder), "0");
    // No feature rows went, so the count stays.
    EXPECT_EQ(Query("SELECT value FROM fe_values_record WHERE key = 'update_count'"), "0");
}

TEST_F(TFileRecords, OnlyPathLocationsAreMoveTargets) {
    const std::int32_t file = Add(u"/zrv-none/a/x.wav");
    // A keyword location has a root and a leaf like a path, so only its kind can rule it out as a
    // target.
    TLibraryLocation keyword;
    keyword.mKind = KKeywordLocation;
    keyword.mRoot = TString(u"<keywords>");
    keyword.mLeaf = TString(u"x.wav");
    // Both calls refuse with 0 before changing anything: the file is still found at its path and
    // the count stays at four.
    EXPECT_EQ(mDatabase->MoveOrRenameFile(file, keyword), 0);
    EXPECT_EQ(mDatabase->RenameFile(file, keyword, false), 0);
    EXPECT_EQ(Id(u"/zrv-none/a/x.wav"), file);
    EXPECT_EQ(Query("SELECT count(*) FROM files"), "4");
}

TEST_F(TFileRecords, StatementsNeedAnOpenDatabase) {
    // The database is created but never opened, so even a lookup throws instead of answering 0 for
    // not found.
    TPtr<TFileDatabase> closed(new TFileDatabase(KDbOptionMayCreate));
    EXPECT_THROW(closed->FindFileIdByPath(fs::path(u"/a")), TException);
}

} // namespace
