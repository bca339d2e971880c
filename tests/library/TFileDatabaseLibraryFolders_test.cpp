/*
 * Exercises the folder-level work of the file database: declaring places, marking entries
 * outdated, moving entries, collecting rescan data, finding broken patch references and running
 * batch edits. The fixture writes a small tree under lib and keeps the ids of its entries. A test
 * then changes rows through the database methods, uses direct SQL for starting states such as old
 * scanner numbers or dangling references, and reads the outcome back with queries. What a test
 * installs outside its database has to be undone in TearDown.
 */
#include "library/ReaderVersionLookup.h"
#include "library/TFileDatabase.h"

#include "record_test_support.h"
#include "shared/base/TNarrowString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

namespace fs = zorvant::filesystem;

// The tree is lib with the folders a and b, deep inside a, x.wav in deep and y.wav in b. mInside
// and mOutside share only lib as an ancestor here, so a test can see whether work on one branch
// spills into the other.
class TLibraryFolders : public TRecordsTest {
protected:
    void SetUp() override {
        TRecordsTest::SetUp();
        mInside = mDatabase->AddOrUpdateFile(WriteFile("lib/a/deep/x.wav", "x"), std::nullopt);
        mOutside = mDatabase->AddOrUpdateFile(WriteFile("lib/b/y.wav", "y"), std::nullopt);
        // Adding a file also creates entries for the folders above it, so these lookups have to
        // follow the two additions.
        mLib = mDatabase->FindFileIdByPath(Mem("lib"));
        mA = mDatabase->FindFileIdByPath(Mem("lib/a"));
        mDeep = mDatabase->FindFileIdByPath(Mem("lib/a/deep"));
    }
    void TearDown() override {
        // The lookup is installed through a free function and not on mDatabase, so without this
        // reset it would outlast the test that set it.
        SSetReaderVersionLookup(nullptr);
        TRecordsTest::TearDown();
    }
    // Gives each place as kind|name|level, with the rows joined by commas. Sorting by name makes
    // the text independent of the order in which places were declared.
    std::string Places() {
        return Query("SELECT folder_kind || '|' || name || '|' || level FROM places ORDER BY name");
    }

    std::int32_t mInside = 0;
    std::int32_t mOutside = 0;
    std::int32_t mLib = 0;
    std::int32_t mA = 0;
    std::int32_t mDeep = 0;
};

TEST_F(TLibraryFolders, NoFoldersLeaveThePluginsPlace) {
    // The call itself supplies the Plugins place with kind 10, so one root comes back although
    // none was declared.
    const std::vector<TLibraryFolder> roots = mDatabase->SetLibraryFolders({});
    EXPECT_EQ(Places(), "10|Plugins|0");
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].mFolderKind, 10);
    EXPECT_EQ(roots[0].mName, TString(u"Plugins"));
    EXPECT_GT(roots[0].mFileId, 0);
}

TEST_F(TLibraryFolders, PlacesCountThePlacesAboveThemAndSkipIdsBelowOne) {
    // Deep is listed before its ancestors, yet gets level 2 because Lib and A lie above it. A gets
    // 1 and Lib 0, and the item with id 0 leaves no row.
    const std::vector<TLibraryFolder> roots = mDatabase->SetLibraryFolders(
        {{mDeep, 1, TString(u"Deep")}, {0, 1, TString(u"None")}, {mLib, 1, TString(u"Lib")}, {mA, 3, TString(u"A")}});
    EXPECT_EQ(Places(), "3|A|1,1|Deep|2,1|Lib|0,10|Plugins|0");
    std::string names;
    for (const TLibraryFolder &root : roots)
        names += root.mName.ToUtf8().Data() + std::string(",");
    // Only the places at level 0 are returned. The searches leave their order open, and the size
    // check rules out A and Deep.
    EXPECT_EQ(names.find("Lib,") != std::string::npos && names.find("Plugins,") != std::string::npos, true) << names;
    EXPECT_EQ(roots.size(), 2u);
    // The entries below a new place belong to it.
    EXPECT_EQ(Column("place_id", mInside), Id(mDeep));
    // The folder b is no place, so y.wav belongs to the nearest one above it, Lib. In the same way
    // x.wav belongs to Deep and not to A or Lib, which contain it too.
    EXPECT_EQ(Column("place_id", mOutside), Id(mLib));
}

TEST_F(TLibraryFolders, TheUnusedMarkBelowADeclaredPlaceBecomesOutdated) {
    // Every row starts with bit 8. Under the mask 8 | 128, a result of 128 means that bit 8 was
    // replaced, and 8 means that the row was left alone.
    Execute("UPDATE files SET flags = flags | 8");
    mDatabase->SetLibraryFolders({{mA, 1, TString(u"A")}});
    for (const std::int32_t below : {mA, mDeep, mInside})
        EXPECT_EQ(Column("flags & (8 | 128)", below), "128") << below;
    EXPECT_EQ(Column("flags & (8 | 128)", mOutside), "8");
    EXPECT_EQ(Column("flags & (8 | 128)", mLib), "8");
    // The row of lib still carries only bit 8, so this answer has to come from entries below it.
    // For x.wav the entry's own mark is enough.
    EXPECT_TRUE(mDatabase->HasOutdatedFiles(mLib));
    EXPECT_TRUE(mDatabase->HasOutdatedFiles(mInside));
    EXPECT_FALSE(mDatabase->HasOutdatedFiles(mOutside));
}

TEST_F(TLibraryFolders, SmallEditsByIdAndPath) {
    // The value needs more than 32 bits, so a narrowed date would show up here.
    mDatabase->SetModDate(mInside, 1234567890123);
    EXPECT_EQ(Column("mod_date", mInside), "1234567890123");
    // Id 0 runs no statement: on a database that was never opened any statement would throw.
    TPtr<TFileDatabase> closed(new TFileDatabase(KDbOptionMayCreate));
    EXPECT_NO_THROW(closed->SetModDate(0, 5));
    EXPECT_THROW(closed->SetModDate(1, 5), TException);

    // Sets bit 8 on y.wav so that the check after the move can show that moving clears it.
    Execute("UPDATE files SET flags = flags | 8 WHERE file_id = " + Id(mOutside));
    WriteFile("lib/b/z.wav", "y");
    mDatabase->MoveFileByPath(Mem("lib/b/y.wav"), Mem("lib/b/z.wav"));
    // The entry keeps its id under the new path, so rows that refer to it by id still hold.
    EXPECT_EQ(mDatabase->FindFileIdByPath(Mem("lib/b/z.wav")), mOutside);
    EXPECT_EQ(Column("flags & 8", mOutside), "0");
    // An old path that names no entry changes nothing.
    EXPECT_NO_THROW(mDatabase->MoveFileByPath(Mem("lib/none.wav"), Mem("lib/b/w.wav")));
    EXPECT_EQ(mDatabase->FindFileIdByPath(Mem("lib/b/w.wav")), 0);
}

TEST_F(TLibraryFolders, UnavailablePlacesAndVirtualFoldersAreReplaced) {
    // The table holds file ids and not paths, so lib/none, which has no entry, leaves no row.
    mDatabase->SetUnavailablePlaces({Mem("lib/a"), Mem("lib/none")});
    EXPECT_EQ(Query("SELECT file_id FROM unavail_places"), Id(mA));
    mDatabase->SetUnavailablePlaces({});
    EXPECT_EQ(Count("unavail_places"), "0");

    // The call also stores the list it is given: one folder with two patterns makes one row and
    // two rows. An empty list only clears.
    mDatabase->ClearVirtualFolders({{TString(u"V"), 2, {TString(u"*.wav"), TString(u"*.aif")}}});
    EXPECT_EQ(Count("vfolders"), "1");
    EXPECT_EQ(Count("vfolder_patterns"), "2");
    mDatabase->ClearVirtualFolders({});
    // Count returns text, so the sum is a joined string and "00" means that both tables are empty.
    EXPECT_EQ(Count("vfolders") + Count("vfolder_patterns"), "00");
}

TEST_F(TLibraryFolders, NeedsRescanIsDecidedOncePerDatabase) {
    mDatabase->SetLibraryFolders({{mLib, 1, TString(u"Lib")}});
    Execute("UPDATE files SET scanner_version = 4");
    SSetReaderVersionLookup([](std::int32_t fileType) {
        return fileType == AFileTypes::FileTypeFromTypeId(AFileTypes::MakeTypeId("wav-")) ? 4 : 0;
    });
    EXPECT_FALSE(mDatabase->NeedsRescan());
    Execute("UPDATE files SET scanner_version = 3");
    EXPECT_TRUE(mDatabase->HasOutdatedScannerVersions());
    // The stored 3 is now behind the reader's 4, as the direct check just confirmed, but
    // NeedsRescan repeats its first answer. A fresh decision takes a new database object.
    EXPECT_FALSE(mDatabase->NeedsRescan());

    // A failed upgrade asked for a rescan beforehand: nothing is computed.
    TPtr<TFileDatabase> upgraded(new TFileDatabase(KDbOptionMayCreate));
    // This object was never opened, so the upgrade cannot run its statements. The failure does not
    // leave the call as an exception, and the request for a rescan outlives it.
    upgraded->Upgrade(1, 2);
    EXPECT_TRUE(upgraded->NeedsRescan());
}

TEST_F(TLibraryFolders, RescanDataOfFoldersAndFiles) {
    Execute("UPDATE files SET colors = 7, flags = 3, md_version = 11, fe_version = 2 WHERE file_id = " + Id(mDeep));
    const std::int32_t info =
        mDatabase->AddOrUpdateFile(WriteFile("lib/a/Zorvant Folder Info/Properties.cfg", "p"), std::nullopt);
    ASSERT_GT(info, 0);
    // A fixed date on Properties.cfg makes it recognisable: it has to come back as mFolderInfoTime
    // of a, the folder that holds the info folder. deep has no info folder and reports 0.
    Execute("UPDATE files SET mod_date = 777 WHERE file_id = " + Id(info));

    const std::vector<TRescanFileData> children = mDatabase->GetFilesInFolderForRescan(mA);
    // Only direct children count, which are deep and the info folder. Their order is not assumed,
    // hence the choice in the next statement.
    ASSERT_EQ(children.size(), 2u);
    const TRescanFileData &deep = children[0].mFileId == mDeep ? children[0] : children[1];
    EXPECT_EQ(deep.mName, TString(u"deep"));
    // The lowest bit of the stored color is left out, so 7 is read as 6.
    EXPECT_EQ(deep.mColors, 6);
    EXPECT_EQ(deep.mFlags, 3);
    EXPECT_TRUE(deep.mMetadataCurrent);
    EXPECT_EQ(deep.mFeatureVersion, 2);
    EXPECT_EQ(deep.mFolderInfoTime, 0);

    const TRescanFileData folder = mDatabase->GetFileDataForRescanning(mA);
    EXPECT_EQ(folder.mFileId, mA);
    EXPECT_EQ(folder.mName, TString(u"a"));
    EXPECT_EQ(folder.mFolderInfoTime, 777);
    EXPECT_TRUE(folder.mFlags.has_value());

    const TRescanFileData file = mDatabase->GetFileDataForRescanning(mInside);
    EXPECT_EQ(file.mFileType, AFileTypes::FileTypeFromTypeId(AFileTypes::MakeTypeId("wav-")));
    EXPECT_EQ(file.mSize, 1);

    const TRescanFileData unknown = mDatabase->GetFileDataForRescanning(999999);
    // An unknown id gives an empty record and no exception. The missing mFlags value tells it
    // apart from an entry whose flags are 0.
    EXPECT_EQ(unknown.mFileId, 0);
    EXPECT_TRUE(unknown.mName.IsEmpty());
    EXPECT_FALSE(unknown.mFlags.has_value());
    EXPECT_EQ(unknown.mModTime, 0);
}

TEST_F(TLibraryFolders, BrokenPatchReferencesAndXmpFiles) {
    mDatabase->SetLibraryFolders({{mLib, 1, TString(u"Lib")}});
    const std::int32_t unpatched = mDatabase->AddOrUpdateFile(WriteFile("lib/a/u.xpr", "u"), std::nullopt);
    const std::int32_t patched = mDatabase->AddOrUpdateFile(WriteFile("lib/a/p.xpr", "p"), std::nullopt);
    const std::int32_t other = mDatabase->AddOrUpdateFile(WriteFile("lib/a/o.xpr", "o"), std::nullopt);
    const std::int32_t dangling = mDatabase->AddOrUpdateFile(WriteFile("lib/a/d.wav", "d"), std::nullopt);
    const std::int32_t xmp = mDatabase->AddOrUpdateFile(WriteFile("lib/a/deep/x.xmp", "m"), std::nullopt);
    Execute("UPDATE files SET file_type = str2fourcc('xpr-') WHERE file_id IN (" + Id(unpatched) + ", " + Id(patched) +
            ", " + Id(other) + ")");
    Execute("UPDATE files SET file_type = 2020438061 WHERE file_id = " + Id(xmp));
    Execute("INSERT INTO metadata_values (id, value) VALUES (8001, 'Vexa Instrument'), (8002, 'Other Device')");
    // A device-name row refers to a text by its id, while a patch-file row holds a file id
    // directly. unpatched names the Vexa device without a patch file and dangling points to an id
    // that no entry has, so both are broken. patched points to x.wav, and other names a device
    // that needs no patch file.
    Execute("INSERT INTO metadata (file_id, key, value_id) VALUES (" + Id(unpatched) +
            ", metadatakeyid('device-name'), 8001), (" + Id(patched) + ", metadatakeyid('device-name'), 8001), (" +
            Id(patched) + ", metadatakeyid('patch-file'), " + Id(mInside) + "), (" + Id(other) +
            ", metadatakeyid('device-name'), 8002), (" + Id(dangling) + ", metadatakeyid('patch-file'), 999999)");

    std::vector<std::int32_t> broken = mDatabase->FindFilesWithBrokenPatchRef();
    std::sort(broken.begin(), broken.end());
    EXPECT_EQ(broken, (std::vector<std::int32_t>{std::min(unpatched, dangling), std::max(unpatched, dangling)}));

    // x.xmp lies in deep, so the search from a has to go further down than its direct children.
    EXPECT_EQ(mDatabase->FindDescendantXmpFiles(mA), std::vector<std::int32_t>{xmp});
    EXPECT_EQ(mDatabase->FindDescendantXmpFiles(mOutside), std::vector<std::int32_t>{});
}

TEST_F(TLibraryFolders, BatchOperationsOnIdsBelowOne) {
    // An entry with id 0 shows which operation skips such ids.
    Execute("INSERT INTO files (file_id, parent_id, name, file_type) VALUES (0, 0, 'zero', str2fourcc('wav-'))");
    Execute("UPDATE files SET aggr_id = NULL WHERE file_id = " + Id(mInside));
    // Row 0 exists but keeps its NULL because ids below one are passed over, while x.wav gets a
    // search row again.
    mDatabase->RefreshDerivedFileDataForIds({0, -1, mInside});
    EXPECT_EQ(Column("aggr_id IS NULL", 0), "1");
    EXPECT_EQ(Column("aggr_id IS NULL", mInside), "0");

    mDatabase->DeleteDescendantTrees({0, mDeep});
    // Deletion does not pass over id 0. x.wav goes although it is not named, because it lies below
    // deep.
    EXPECT_EQ(Count("files WHERE file_id IN (0, " + Id(mDeep) + ", " + Id(mInside) + ")"), "0");
    EXPECT_EQ(mDatabase->FindFileIdByPath(Mem("lib/a")), mA);
}

} // namespace
