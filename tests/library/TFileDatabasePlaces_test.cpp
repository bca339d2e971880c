/*
 * Checks how entries are tied to the library places above them, and how places, the plug-ins
 * folder, unavailable places and virtual folders are stored. Each entry carries a place_id, and
 * the fixture builds nested folders so that an entry can have one or two candidate places above
 * it. Changing the places table does not by itself update those ids: MoveFilesToPlace has to be
 * called afterwards, and the tests follow that order. The remaining tests write through the
 * database and read the rows back with SQL.
 */
#include "record_test_support.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using zorvant::testing::LogCapture;

constexpr std::int32_t kUserFolderKind = 1;

// P1 with a.wav, and inside it the folder P2 with b.wav and Sub/c.wav; P1 is a place from the start.
class TPlaceRecords : public TRecordsTest {
protected:
    // P1 becomes a place before its contents are added, so the later entries start out with P1 as
    // their place. Sub is never added by itself: adding c.wav creates it, so its id can be looked
    // up only afterwards.
    void SetUp() override {
        TRecordsTest::SetUp();
        mP1 = mDatabase->AddOrUpdateFile(MakeFolder("P1"), std::nullopt);
        mDatabase->InsertLibraryFolder({mP1, kUserFolderKind, TString(u"P1")});
        mA = mDatabase->AddOrUpdateFile(WriteFile("P1/a.wav", "a"), std::nullopt);
        mP2 = mDatabase->AddOrUpdateFile(MakeFolder("P1/P2"), std::nullopt);
        mB = mDatabase->AddOrUpdateFile(WriteFile("P1/P2/b.wav", "b"), std::nullopt);
        mC = mDatabase->AddOrUpdateFile(WriteFile("P1/P2/Sub/c.wav", "c"), std::nullopt);
        mSub = mDatabase->FindFileIdByPath(Mem("P1/P2/Sub"));
    }
    // Sorting by id gives the order a.wav, P2, b.wav, Sub, c.wav, because a parent folder gets its
    // id before the file below it. Expected relies on this order.
    std::string Places() {
        return Query("SELECT place_id FROM files WHERE file_id IN (" + Id(mA) + ", " + Id(mP2) + ", " + Id(mB) + ", " +
                     Id(mSub) + ", " + Id(mC) + ") ORDER BY file_id");
    }
    // The last value is repeated for b.wav, Sub and c.wav, which share a place. Expected(1, 1, 4)
    // gives "1,1,4,4,4".
    std::string Expected(std::int32_t a, std::int32_t p2, std::int32_t below) {
        return Id(a) + "," + Id(p2) + "," + Id(below) + "," + Id(below) + "," + Id(below);
    }

    std::int32_t mP1 = 0, mA = 0, mP2 = 0, mB = 0, mSub = 0, mC = 0;
};

TEST_F(TPlaceRecords, EntriesFollowPlacesThatAreAddedAndRemoved) {
    ASSERT_EQ(Places(), Expected(mP1, mP1, mP1));

    // The entry of P2 itself stays with P1, and what lies below P2 moves to the new inner place.
    // Naming the outer place in the call is enough for this.
    mDatabase->InsertLibraryFolder({mP2, kUserFolderKind, TString(u"P2")});
    mDatabase->MoveFilesToPlace({mP1});
    EXPECT_EQ(Places(), Expected(mP1, mP1, mP2));

    // Removing the row directly leaves the old place ids in the files, so the call names the
    // removed place as well and its entries fall back to P1.
    Execute("DELETE FROM places WHERE file_id = " + Id(mP2));
    mDatabase->MoveFilesToPlace({mP1, mP2});
    EXPECT_EQ(Places(), Expected(mP1, mP1, mP1));

    // A top-level place gives its entries to no place.
    Execute("DELETE FROM places");
    mDatabase->MoveFilesToPlace({mP1});
    EXPECT_EQ(Places(), Expected(0, 0, 0));
    EXPECT_EQ(mDatabase->LoadLibraryFolderIds(), std::set<std::int32_t>{});
}

TEST_F(TPlaceRecords, AnAddedPlaceWithoutEntryFailsAndChangesNothing) {
    // No entry has this id. Storing the place still succeeds, and the exception comes from the
    // later move, even though that call names only P1.
    mDatabase->InsertLibraryFolder({mC + 100, kUserFolderKind, TString(u"Gone")});
    EXPECT_THROW(mDatabase->MoveFilesToPlace({mP1}), TException);
    EXPECT_EQ(Places(), Expected(mP1, mP1, mP1));
}

TEST_F(TPlaceRecords, FolderKindMinusOneIsNotRegistered) {
    mDatabase->InsertLibraryFolder({mP2, -1, TString(u"P2")});
    EXPECT_EQ(mDatabase->LoadLibraryFolderIds(), std::set<std::int32_t>{mP1});
    EXPECT_EQ(Query("SELECT folder_kind || ' ' || name FROM places"), "1 P1");
}

TEST_F(TPlaceRecords, ThePluginsPlaceExistsOnce) {
    const std::int32_t plugins = mDatabase->EnsurePluginsLibraryFolder();
    ASSERT_GT(plugins, 0);
    // A second call must find the existing folder and return the same id, without adding another
    // place or entry.
    EXPECT_EQ(mDatabase->EnsurePluginsLibraryFolder(), plugins);
    EXPECT_EQ(Query("SELECT file_id || ' ' || folder_kind || ' ' || name FROM places WHERE folder_kind = 10"),
              Id(plugins) + " 10 Plugins");
    EXPECT_EQ(Query("SELECT file_id FROM files WHERE name = '<plugins>'"), Id(plugins));
    EXPECT_EQ(Column("parent_id", plugins), "0");
}

TEST_F(TPlaceRecords, UnavailablePlacesAreStoredByTheirFolder) {
    LogCapture log;
    // By the folder's text: the path need not exist, and "." and ".." are taken as written.
    mDatabase->StoreUnavailablePlace(Mem("P1/./Sub/../P2/"));
    // This path has no entry, so the log reports id 0 and no row is stored.
    mDatabase->StoreUnavailablePlace(Mem("Elsewhere"));
    mDatabase->StoreUnavailablePlace(Mem("P1/P2/b.wav"));
    EXPECT_EQ(Query("SELECT file_id FROM unavail_places ORDER BY file_id"), Id(mP2) + "," + Id(mB));
    EXPECT_EQ(log.count("database|1|DbGarbageCollect: Store unvailable place for path \"//<mem>/Elsewhere\" -> 0"), 1)
        << log.lines();
    // The log shows the path as it was passed in, not in its shortened form.
    EXPECT_EQ(log.count("DbGarbageCollect: Store unvailable place for path \"//<mem>/P1/./Sub/../P2/\" -> " + Id(mP2)),
              1)
        << log.lines();
}

TEST_F(TPlaceRecords, AVirtualFolderIsStoredWithItsPatterns) {
    mDatabase->InsertVirtualFolder({TString(u"Kicks"), 3, {TString(u"Kick"), TString(u"BD"), TString(u"Bass Drum")}});
    // A virtual folder without patterns still gets its own row and the next id, and adds nothing
    // to the pattern table.
    mDatabase->InsertVirtualFolder({TString(u"Empty"), 2, {}});
    EXPECT_EQ(Query("SELECT vfolder_id || ' ' || group_id || ' ' || name FROM vfolders ORDER BY vfolder_id"),
              "1 3 Kicks,2 2 Empty");
    EXPECT_EQ(Query("SELECT vfolder_id || ' ' || name FROM vfolder_patterns ORDER BY rowid"),
              "1 Kick,1 BD,1 Bass Drum");
}

} // namespace
