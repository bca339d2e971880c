/*
 * Runs the import/export interface against an in-memory library and checks colours, keywords and
 * the two pending flags. The tests write the flags with plain SQL, call the interface and mostly
 * read the columns back with SQL, so a result does not rest on the interface alone. In the flags
 * column, 32 marks an entry waiting for export and 64 one waiting for re-import; the bits of 3 are
 * there to show that other flags survive.
 */
#include "shared/oxil-library/LFileSystem.h"

#include "front_end_test_support.h"
#include "library/MetadataKeySqlLookup.h"
#include "library/TFileDatabase.h"
#include "library/metadata_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

// A front end on an in-memory library whose entries are folders below the place "/zrv-export/lib".
class TImportExportTest : public TInMemoryFrontEndTest {
protected:
    // The base class has to open the library first. The place's folder entry must exist before it
    // is registered, because the registration needs its id.
    void SetUp() override {
        TInMemoryFrontEndTest::SetUp();
        mPlaceId = Folder("");
        mFileSystem->GetOpenDatabase()->InsertLibraryFolder({mPlaceId, 1, TString("lib")});
    }
    IFileSystemImportExport &ImportExport() { return *mFileSystem->GetImportExportInterface(); }
    // Returns the id of the entry, creating it and its missing parents: "a/exported" also creates
    // "a". An empty name means the place itself. The folders exist in the library only, not on
    // disk.
    std::int32_t Folder(const std::string &relative) {
        const std::string path = "/zrv-export/lib" + (relative.empty() ? "" : "/" + relative);
        return mFileSystem->GetOpenDatabase()
            ->FindOrCreateFolders(TLibraryLocation::FromFolderPath(fs::u8path(path)), std::nullopt)
            .mFileId;
    }
    // Gives the value as text, so numbers are compared with strings such as "3".
    std::string Column(const char *column, std::int32_t fileId) {
        return SQueryText(
            *mFileSystem,
            ("SELECT " + std::string(column) + " FROM files WHERE file_id = " + std::to_string(fileId)).c_str());
    }
    // Overwrites the whole column, so a test starts from exactly these bits whatever the creation
    // of the entry had set.
    void SetFlags(std::int32_t fileId, std::int32_t flags) {
        mFileSystem->GetOpenDatabase()->Execute(
            ("UPDATE files SET flags = " + std::to_string(flags) + " WHERE file_id = " + std::to_string(fileId))
                .c_str());
    }

    std::int32_t mPlaceId = 0;
};

// The colours came from the exported file, so there is nothing new to export.
TEST_F(TImportExportTest, SettingAllColoursLeavesThePendingExportFlagAlone) {
    const struct {
        const char *mFolder;
        std::int32_t mFlags;
    } cases[] = {
        {"not pending", 3},
        {"pending", 32 | 3},
    };
    for (const auto &entry : cases) {
        const std::int32_t fileId = Folder(entry.mFolder);
        SetFlags(fileId, entry.mFlags);
        ImportExport().SetAllColors(fileId, 8);
        // The argument 8 appears as 9 in the column, so the stored number is not the argument
        // itself.
        EXPECT_EQ(Column("colors", fileId), "9") << entry.mFolder;
        EXPECT_EQ(Column("flags", fileId), std::to_string(entry.mFlags)) << entry.mFolder;
    }
}

// The last argument picks the key: true writes "Keyw", false writes "UKey".
TEST_F(TImportExportTest, KeywordMetadataReplacesTheKeysValuesWithoutMarkingForExport) {
    const struct {
        bool mFileKeywords;
        const char *mName;
        ol::MetadataKeyId mKey;
    } cases[] = {
        {true, "Keyw", ol::keyId("Keyw")},
        {false, "UKey", ol::keyId("UKey")},
    };
    for (const auto &entry : cases) {
        const std::int32_t fileId = Folder(entry.mName);
        SetFlags(fileId, 3);
        // Written first so that the second call has something to replace; "Old" must not remain
        // beside the new values.
        ImportExport().SetKeywordMetadata(fileId, {TString("Old")}, entry.mFileKeywords);
        ImportExport().SetKeywordMetadata(fileId, {TString("Bass"), TString("Drums")}, entry.mFileKeywords);
        const std::optional<ol::Metadata> metadata = mFileSystem->ReadMetadata(fileId);
        ASSERT_TRUE(metadata) << entry.mName;
        EXPECT_EQ(metadata->stringValues(entry.mKey), (ol::MetadataStringValues{"Bass", "Drums"})) << entry.mName;
        EXPECT_EQ(Column("flags", fileId), "3") << entry.mName;
    }
}

TEST_F(TImportExportTest, PendingEntriesAreListedUntilTheirFlagsAreReset) {
    const std::int32_t exported = Folder("a/exported");
    const std::int32_t reimported = Folder("b");
    SetFlags(exported, 32 | 3);
    SetFlags(reimported, 64 | 3);
    // Asks the interface anew at each call, so it serves before and after the reset. A set makes
    // the order of the items irrelevant.
    const auto pendingExport = [&] {
        std::set<std::int32_t> ids;
        for (const TExportData &data : ImportExport().GetAllNonExportedItems())
            ids.insert(data.mFileId);
        return ids;
    };
    // The entries hold 32 | 3 = 35 and 64 | 3 = 67, and each list must contain only the entry with
    // its own bit.
    EXPECT_EQ(pendingExport(), std::set<std::int32_t>{exported});
    EXPECT_EQ(ImportExport().GetAllFoldersNeedingReimport(), std::vector<std::int32_t>{reimported});

    ImportExport().ResetPendingExportFlag({exported});
    ImportExport().ResetPendingReimportFlag({reimported});
    EXPECT_TRUE(pendingExport().empty());
    EXPECT_TRUE(ImportExport().GetAllFoldersNeedingReimport().empty());
    // Each reset clears its own bit alone: 35 and 67 both become 3.
    EXPECT_EQ(Column("flags", exported), "3");
    EXPECT_EQ(Column("flags", reimported), "3");
}

TEST_F(TImportExportTest, ExportDataOfAnEntryOrNoneForAnIdThatNamesNothing) {
    const std::int32_t fileId = Folder("a");
    const std::optional<TExportData> data = ImportExport().GetFileExportData(fileId);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->mFileId, fileId);
    EXPECT_EQ(data->mName, "a");
    EXPECT_EQ(data->mPlaceId, mPlaceId);
    // Far above the ids of the few entries this test creates.
    EXPECT_FALSE(ImportExport().GetFileExportData(99999));
}

} // namespace
