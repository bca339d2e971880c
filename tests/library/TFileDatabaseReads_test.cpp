/*
 * Tests the reading side of TFileDatabase: metadata, file records, paths rebuilt from the tree,
 * parents, places, name searches and sample references. The fixture writes real files to a
 * temporary folder and registers them in an in-memory database, so a test can remove a file from
 * disk while its entry stays. Rows for places and metadata are then inserted by SQL, which lets
 * each test set up exactly the state it reads. Metadata keys are given by name and turned into ids
 * by an SQL function, so the key registry must be installed before the first such insert.
 */
#include "library/TFileDatabase.h"

#include "library/MetadataKeySqlLookup.h"
#include "library/metadata_keys.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

// The kind decides whether a place is read-only: entries below a place of kind 0 are, those below
// one of kind 1 are not.
constexpr std::int32_t kReadOnlyFolderKind = 0;
constexpr std::int32_t kUserFolderKind = 1;

// A library over real files: <temp>/lib/a/x.wav, <temp>/lib/a/sub/y.wav and <temp>/lib/b/z.wav.
class TFileRecordReads : public ::testing::Test {
protected:
    void SetUp() override {
        // The SQL functions see the key registry, as they do once the front end has started.
        SSetMetadataKeyLookup(SMetadataKeyRegistryLookup());
        mDatabase = new TFileDatabase(KDbOptionMayCreate);
        mDatabase->OpenInMemory();
        std::filesystem::create_directories(mFolder.file("lib/a/sub"));
        std::filesystem::create_directories(mFolder.file("lib/b"));
        // The four bytes of "RIFF" are the size that later tests expect for x.wav and y.wav.
        for (const char *name : {"lib/a/x.wav", "lib/a/sub/y.wav", "lib/b/z.wav"})
            mFolder.write(name, "RIFF");
        mX = Add("lib/a/x.wav");
        mY = Add("lib/a/sub/y.wav");
        mZ = Add("lib/b/z.wav");
        // The folders were never added by hand. Adding the files created them as parents, so these
        // lookups must come after the three Add calls.
        mLib = Id("lib");
        mA = Id("lib/a");
        mSub = Id("lib/a/sub");
    }
    // The lookup is set through a free function and not on the database, so it is cleared here to
    // keep it from reaching tests that run later.
    void TearDown() override { SSetMetadataKeyLookup({}); }

    fs::path Path(const std::string &name) const { return mFolder.path(name); }
    // Registers a file with no metadata given. The strategy works on the same database and only
    // needs to live for this one call.
    std::int32_t Add(const std::string &name) {
        const fs::path path = Path(name);
        TFileDatabase::TFileNameResourceIdentityStrategy strategy(mDatabase.Get());
        return mDatabase->AddOrUpdateResource(TLibraryLocation::FromPath(path, SLibraryFileTypeOfPath(path)),
                                              std::nullopt, strategy);
    }
    std::int32_t Id(const std::string &name) { return mDatabase->FindFileIdByPath(Path(name)); }
    void Execute(const std::string &sql) { mDatabase->GetConnection()->Execute(sql.c_str()); }
    // Writes the row directly, and the schema has no triggers, so the place_id of existing files
    // stays as it was. The tests here look at the places above an entry through the tree.
    void AddPlace(std::int32_t fileId, std::int32_t folderKind, std::int32_t level) {
        Execute("INSERT INTO places (file_id, folder_kind, level) VALUES (" + std::to_string(fileId) + ", " +
                std::to_string(folderKind) + ", " + std::to_string(level) + ")");
    }
    // For an integer key, value_id holds the number itself. Compare AddStringValue, where it
    // points to a row in another table.
    void AddIntValue(std::int32_t fileId, const char *keyName, std::int64_t value) {
        Execute("INSERT INTO metadata (file_id, key, value_id) VALUES (" + std::to_string(fileId) +
                ", metadatakeyid('" + keyName + "'), " + std::to_string(value) + ")");
    }
    // The text goes into metadata_values first, and last_insert_rowid then links to it. No other
    // insert may run on this connection between the two statements.
    void AddStringValue(std::int32_t fileId, const char *keyName, const std::string &value) {
        Execute("INSERT INTO metadata_values (value) VALUES ('" + value + "')");
        Execute("INSERT INTO metadata (file_id, key, value_id) VALUES (" + std::to_string(fileId) +
                ", metadatakeyid('" + keyName + "'), last_insert_rowid())");
    }
    // Keeps the order of the items, so comparing the result also checks the order in which the
    // database returned them.
    static std::vector<std::string> Paths(const std::vector<TFileSystemItem> &items) {
        std::vector<std::string> paths;
        for (const TFileSystemItem &item : items)
            paths.push_back(item.mPath.u8string());
        return paths;
    }

    zorvant::testing::TempFolder mFolder;
    TPtr<TFileDatabase> mDatabase;
    std::int32_t mX = 0, mY = 0, mZ = 0, mLib = 0, mA = 0, mSub = 0;
};

TEST_F(TFileRecordReads, ReadMetadataGathersTheValuesOfRegisteredKeys) {
    // Two rows under one key must both survive. They are inserted as 12 then 5 and expected as 5
    // then 12, so the match does not depend on insertion order.
    AddIntValue(mX, "zrv-factory-sample", 12);
    AddIntValue(mX, "zrv-factory-sample", 5);
    AddStringValue(mX, "keyword", "Dark");
    AddStringValue(mX, "keyword", "Bass");
    AddStringValue(mX, "user-keyword", "Mine");
    // An id the registry does not know.
    Execute("INSERT INTO metadata (file_id, key, value_id) VALUES (" + std::to_string(mX) + ", 1234, 1)");

    ol::Metadata expected;
    expected.addIntValue(ol::keyId("ZrFS"), 5).addIntValue(ol::keyId("ZrFS"), 12);
    expected.addStringValue(ol::keyId("Keyw"), "Bass").addStringValue(ol::keyId("Keyw"), "Dark");
    expected.addStringValue(ol::keyId("UKey"), "Mine");
    EXPECT_EQ(mDatabase->ReadMetadata(mX, false), expected);

    // With the second argument set, the user's keyword stays while the factory sample and the
    // ordinary keyword are left out.
    ol::Metadata kept;
    kept.addStringValue(ol::keyId("UKey"), "Mine");
    EXPECT_EQ(mDatabase->ReadMetadata(mX, true), kept);
}

// Four ways to have nothing to report: no rows, a row with an unknown key, a row that the filter
// drops, and id 0. Each gives no value at all and not an empty Metadata object.
TEST_F(TFileRecordReads, ReadMetadataWithoutUsableRowsIsEmpty) {
    EXPECT_EQ(mDatabase->ReadMetadata(mY, false), std::nullopt);
    Execute("INSERT INTO metadata (file_id, key, value_id) VALUES (" + std::to_string(mY) + ", 1234, 1)");
    EXPECT_EQ(mDatabase->ReadMetadata(mY, false), std::nullopt);
    AddStringValue(mY, "keyword", "Dark");
    EXPECT_EQ(mDatabase->ReadMetadata(mY, true), std::nullopt);
    EXPECT_EQ(mDatabase->ReadMetadata(0, false), std::nullopt);
}

TEST_F(TFileRecordReads, ReadFileRecordByPathAnswersTheStoredFacts) {
    AddStringValue(mX, "keyword", "Dark");
    // The scanner version of the file comes back as the metadata version of the record.
    Execute("UPDATE files SET scanner_version = 4 WHERE file_id = " + std::to_string(mX));

    const std::optional<TStoredFileRecord> record = mDatabase->ReadFileRecordByPath(Path("lib/a/x.wav"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->mFileId, mX);
    EXPECT_EQ(record->mPath, Path("lib/a/x.wav"));
    EXPECT_EQ(record->mSize, 4);
    // The expected time is read from the file on disk, so the stored time must match it without
    // loss.
    EXPECT_EQ(record->mModTime, TLibraryLocation::FromPath(Path("lib/a/x.wav"), 0).mModTime);
    EXPECT_EQ(record->mFileType, static_cast<std::int32_t>(AFileTypes::MakeTypeId("wav-")));
    ASSERT_TRUE(record->mMetadata);
    EXPECT_EQ(record->mMetadata->mMdVersion, 4);
    EXPECT_EQ(record->mMetadata->mFileType, AFileTypes::MakeTypeId("wav-"));
    EXPECT_EQ(record->mMetadata->stringValues(ol::keyId("Keyw")), ol::MetadataStringValues{"Dark"});
}

TEST_F(TFileRecordReads, ReadFileRecordByPathGivesAScannedFileEmptyMetadata) {
    // A scanner version without metadata rows means scanned but nothing found. The record then
    // carries an empty metadata object, whereas ReadMetadata gives no value for a file without
    // rows.
    Execute("UPDATE files SET scanner_version = 3 WHERE file_id = " + std::to_string(mY));
    const std::optional<TStoredFileRecord> record = mDatabase->ReadFileRecordByPath(Path("lib/a/sub/y.wav"));
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->mMetadata);
    EXPECT_TRUE(record->mMetadata->mValues.empty());
    EXPECT_EQ(record->mMetadata->mMdVersion, 3);
    EXPECT_EQ(record->mMetadata->mFileType, AFileTypes::MakeTypeId("wav-"));
}

TEST_F(TFileRecordReads, ReadFileRecordByPathIsEmptyForWhatIsNotThere) {
    EXPECT_FALSE(mDatabase->ReadFileRecordByPath(Path("lib/a/missing.wav")));
    // An empty path must give an empty result and not match a root entry.
    EXPECT_FALSE(mDatabase->ReadFileRecordByPath(fs::path()));
    // In the library but gone from disk.
    std::filesystem::remove(mFolder.file("lib/b/z.wav"));
    EXPECT_FALSE(mDatabase->ReadFileRecordByPath(Path("lib/b/z.wav")));
}

TEST_F(TFileRecordReads, GetFileRebuildsThePathFromTheTree) {
    const TFileSystemItem file = mDatabase->GetFile(mY, true);
    EXPECT_EQ(file.mPath, Path("lib/a/sub/y.wav"));
    EXPECT_EQ(file.mSize, 4);
    EXPECT_EQ(file.mFileType, 1); // the registry's Wave type
    EXPECT_EQ(mDatabase->GetFile(mSub, true).mPath, Path("lib/a/sub"));
    // A root has no parent to join with, so its path must come out as the bare "/".
    EXPECT_EQ(mDatabase->GetFile(mDatabase->FindFileIdByPath(fs::path(u"/")), true).mPath, fs::path(u"/"));
    EXPECT_EQ(mDatabase->GetFileByPath(Path("lib/a/x.wav")).mPath, Path("lib/a/x.wav"));

    std::filesystem::remove(mFolder.file("lib/a/x.wav"));
    // The second argument asks for the file to exist on disk. With it the removed file gives an
    // empty item, and without it the path is still rebuilt from the entries.
    EXPECT_TRUE(mDatabase->GetFile(mX, true).IsEmpty());
    EXPECT_EQ(mDatabase->GetFile(mX, false).mPath, Path("lib/a/x.wav"));
    for (std::int32_t id : {0, -1, 9999})
        EXPECT_TRUE(mDatabase->GetFile(id, false).IsEmpty()) << id;
    EXPECT_TRUE(mDatabase->GetFileByPath(Path("lib/c/x.wav")).IsEmpty());
}

TEST_F(TFileRecordReads, ReadLocationRowOfAFileNamesItsFoldersAndLeaf) {
    TDbStatementRef row = mDatabase->GetConnection()->CreateStatement(
        "SELECT file_id, parent_id, file_type, mod_date, file_size, name FROM files WHERE file_id = :fileid");
    row->BindInt(":fileid", mX);
    // The statement must stand on a row before it is passed to ReadLocationRow, which reads the
    // file's own columns from it.
    ASSERT_TRUE(row->Next());
    TLibraryLocation location;
    std::int32_t id = 0;
    ASSERT_TRUE(mDatabase->ReadLocationRow(*row, location, &id));
    EXPECT_EQ(id, mX);
    EXPECT_EQ(location.mRoot, TString(u"/"));
    // The depth of the temporary folder varies, so only a lower limit is checked: at least one
    // folder of its own, then lib and a. The root and the file name are held separately.
    ASSERT_GE(location.mComponents.size(), 3u);
    EXPECT_EQ(location.mComponents.back(), TString(u"a"));
    EXPECT_EQ(location.mLeaf, TString(u"x.wav"));
    EXPECT_FALSE(location.mIsFolder);
}

// The returned 0 is ambiguous, as both a top-level entry and an unknown id give it. The flag tells
// them apart: true for the root, false for 9999.
TEST_F(TFileRecordReads, GetParentIdTellsATopLevelEntryFromAnUnknownOne) {
    bool noParent = false;
    EXPECT_EQ(mDatabase->GetParentId(mX, noParent), mA);
    EXPECT_FALSE(noParent);
    EXPECT_EQ(mDatabase->GetParentId(mDatabase->FindFileIdByPath(fs::path(u"/")), noParent), 0);
    EXPECT_TRUE(noParent);
    // The flag is still true from the root lookup, so it is reset to make the next check
    // meaningful.
    noParent = false;
    EXPECT_EQ(mDatabase->GetParentId(9999, noParent), 0);
    EXPECT_FALSE(noParent);
}

TEST_F(TFileRecordReads, PlacesAndRootsAboveAnEntry) {
    AddPlace(mLib, kReadOnlyFolderKind, 0);
    AddPlace(mA, kUserFolderKind, 1);
    // The outer place comes first. An entry's own place does not count as above it, which is why
    // the list for lib is empty further down.
    EXPECT_EQ(mDatabase->GetPlaceAncestors(mY), (std::vector<std::int32_t>{mLib, mA}));
    EXPECT_EQ(mDatabase->GetPlaceAncestors(mZ), (std::vector<std::int32_t>{mLib}));
    EXPECT_TRUE(mDatabase->GetPlaceAncestors(mLib).empty());

    EXPECT_TRUE(mDatabase->IsFileBelowLibraryRoots(mY));
    EXPECT_FALSE(mDatabase->IsFileBelowLibraryRoots(mLib));
    EXPECT_TRUE(mDatabase->IsBelowReadOnlyLibraryRoots(Path("lib/b/z.wav")));
    // The read-only place itself counts.
    EXPECT_TRUE(mDatabase->IsBelowReadOnlyLibraryRoots(Path("lib")));
    // There is no entry for c.wav, so the answer is false even though its folder lib is a
    // read-only place.
    EXPECT_FALSE(mDatabase->IsBelowReadOnlyLibraryRoots(Path("lib/c.wav")));
}

TEST_F(TFileRecordReads, OnlyTheReadOnlyFolderKindsAreReadOnly) {
    struct TCase {
        std::int32_t mFolderKind;
        bool mReadOnly;
    };
    // Kinds 0, 3, 6, 7 and 8 count as read-only, and 1, 2 and 4 do not. The table is emptied in
    // each round so that the kind under test is the sole place above the file.
    for (const TCase &kind : {TCase{0, true}, TCase{1, false}, TCase{2, false}, TCase{3, true}, TCase{4, false},
                              TCase{6, true}, TCase{7, true}, TCase{8, true}}) {
        Execute("DELETE FROM places");
        AddPlace(mA, kind.mFolderKind, 0);
        EXPECT_EQ(mDatabase->IsBelowReadOnlyLibraryRoots(Path("lib/a/x.wav")), kind.mReadOnly) << kind.mFolderKind;
    }
}

TEST_F(TFileRecordReads, FindFilesByFileNameSearchesBelowRootsOrOneFolder) {
    // Nothing is below a library root yet.
    EXPECT_TRUE(mDatabase->FindFilesByFileName(TString(u"%.wav"), 0).empty());
    AddPlace(mLib, kUserFolderKind, 0);
    EXPECT_EQ(Paths(mDatabase->FindFilesByFileName(TString(u"%.wav"), 0)),
              (std::vector<std::string>{Path("lib/a/x.wav").u8string(), Path("lib/a/sub/y.wav").u8string(),
                                        Path("lib/b/z.wav").u8string()}));
    // With a folder id the search stays below that folder. The pattern matches every name, yet
    // z.wav is missing because it lies in lib/b, and sub because it is a folder.
    EXPECT_EQ(Paths(mDatabase->FindFilesByFileName(TString(u"%"), mA)),
              (std::vector<std::string>{Path("lib/a/x.wav").u8string(), Path("lib/a/sub/y.wav").u8string()}));
    // Folders never match, and a file gone from disk is left out.
    EXPECT_TRUE(mDatabase->FindFilesByFileName(TString(u"sub"), 0).empty());
    std::filesystem::remove(mFolder.file("lib/a/x.wav"));
    EXPECT_EQ(Paths(mDatabase->FindFilesByFileName(TString(u"x.wav"), mA)), std::vector<std::string>{});
}

TEST_F(TFileRecordReads, FileDataRowsOfSamplesAndReferences) {
    // The parent of y names x and z as factory samples.
    AddIntValue(mSub, "zrv-factory-sample", mX);
    AddIntValue(mSub, "zrv-factory-sample", mZ);
    AddIntValue(mSub, "zrv-imported-sample", mY);
    std::vector<std::int32_t> ids;
    for (const TFileData &row : mDatabase->GetFileData(mY, ol::keyId("ZrFS")))
        ids.push_back(row.mFileId);
    // Sorted because the order of the rows is not part of what is checked.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::int32_t>{mX, mZ}));
    EXPECT_TRUE(mDatabase->GetFileData(mY, ol::keyId("abcd")).empty());

    ids.clear();
    // z.wav is named as a sample too, but it does not lie below lib/a and so must be left out.
    for (const TFileData &row : mDatabase->GetSamplesWithAncestor(mA))
        ids.push_back(row.mFileId);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::int32_t>{mX, mY}));
}

TEST_F(TFileRecordReads, OnlyAPluginEntryCarriesItsDevicePath) {
    AddStringValue(mX, "device-path", "Synths/Pad");
    EXPECT_EQ(mDatabase->GetFileDataWithDeviceVirtualPath(mX).mName, TString(u"x.wav"));
    EXPECT_TRUE(mDatabase->GetFileDataWithDeviceVirtualPath(mX).mDevicePath.IsEmpty());

    // Changing the type is the only difference from the check above: the same metadata row was
    // ignored for a wave file and is reported for a plug-in.
    Execute("UPDATE files SET file_type = " + std::to_string(static_cast<std::int32_t>(KPluginTypeId)) +
            " WHERE file_id = " + std::to_string(mX));
    const TFileData row = mDatabase->GetFileDataWithDeviceVirtualPath(mX);
    EXPECT_EQ(row.mFileId, mX);
    EXPECT_EQ(row.mDevicePath, TString(u"Synths/Pad"));
    // An unknown id gives a blank row with file id 0 instead of an exception.
    EXPECT_EQ(mDatabase->GetFileDataWithDeviceVirtualPath(9999).mFileId, 0);
}

} // namespace
