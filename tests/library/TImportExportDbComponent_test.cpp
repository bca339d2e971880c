/*
 * Checks the queries and flag writes that carry colours and keywords between the library and
 * exported data. Each test lays out a small tree of places, folders and files, sets columns
 * directly where a special state is needed, calls the component and reads the rows back. Two bits
 * of the flags column run through it: writes that need exporting set 32, items with that bit are
 * listed as pending, and a reset takes them off the list; folders have a similar mark for import.
 * In the colors column, bit 0 is not a colour and survives each reset, and the bits above it hold
 * the colours.
 */
#include "library/TImportExportDbComponent.h"

#include "label_test_library.h"
#include "library_test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class TImportExport : public testing::Test {
protected:
    TLabelTestLibrary mLibrary;
    TFileDatabase &mDatabase = mLibrary.Database();
    TImportExportDbComponent &mComponent = mDatabase.GetImportExportComponent();

    std::string Column(const std::string &column, std::int32_t id) {
        return SColumn(mDatabase, "SELECT " + column + " FROM files WHERE file_id = " + std::to_string(id));
    }
    // Writes columns behind the component's back, to reach states such as an exact file_kind
    // without going through the calls under test.
    void Set(const std::string &assignment, std::int32_t id) {
        mDatabase.Execute(("UPDATE files SET " + assignment + " WHERE file_id = " + std::to_string(id)).c_str());
    }
};

TEST_F(TImportExport, ColourWritesKeepBitZeroAndMarkPendingExportAsTold) {
    struct Case {
        const char *mWhat;
        std::int32_t mColorsBefore;
        // A plain function pointer is enough for the writes, as the lambdas capture nothing and
        // get the component and file id passed in.
        void (*mWrite)(TImportExportDbComponent &, std::int32_t);
        const char *mColorsAfter;
        const char *mFlagsAfter;
    };
    // Colours are bit masks. Clearing 9 (8 + 1) leaves 1, and writing 6 over 1 gives 7. Colour
    // index 3 is bit 3, value 8, and index 35 lands on the same bit, 35 being 32 + 3, so 1 becomes
    // 9. Flags start at 3, and a pending export adds 32 to make 35; SetColor has no switch for
    // that and sets it in both of its rows.
    const Case cases[] = {
        {"no colour, no export", 9, [](TImportExportDbComponent &c, std::int32_t f) { c.SetAllColors(f, 0, false); },
         "1", "3"},
        {"no colour, export", 9, [](TImportExportDbComponent &c, std::int32_t f) { c.SetAllColors(f, 0, true); }, "1",
         "35"},
        {"all colours", 1, [](TImportExportDbComponent &c, std::int32_t f) { c.SetAllColors(f, 6, false); }, "7", "3"},
        {"clear index 3", 9, [](TImportExportDbComponent &c, std::int32_t f) { c.SetColor(f, 3, false); }, "1", "35"},
        {"set index 35", 1, [](TImportExportDbComponent &c, std::int32_t f) { c.SetColor(f, 35, true); }, "9", "35"},
    };
    for (const Case &c : cases) {
        const std::int32_t id = mLibrary.Entry(std::string("Lib/") + c.mWhat + ".wav", SType("wav "));
        Set("colors = " + std::to_string(c.mColorsBefore) + ", flags = 3", id);
        c.mWrite(mComponent, id);
        EXPECT_EQ(Column("colors", id), c.mColorsAfter) << c.mWhat;
        EXPECT_EQ(Column("flags", id), c.mFlagsAfter) << c.mWhat;
    }
}

// A record whose file_kind is exactly 0x300 keeps its colours, the folder itself included.
TEST_F(TImportExport, ResettingAFolderSparesRecordsOfBothFolderKinds) {
    const std::int32_t folder = mLibrary.Folder("Lib/F");
    const std::int32_t child = mLibrary.Entry("Lib/F/a.wav", SType("wav "));
    const std::int32_t subfolder = mLibrary.Folder("Lib/F/Sub");
    const std::int32_t grandchild = mLibrary.Entry("Lib/F/Sub/b.wav", SType("wav "));
    // 5 is one colour bit (4) plus bit 0, so a reset record shows 1 and a spared one still shows
    // 5.
    for (std::int32_t id : {folder, child, subfolder, grandchild})
        Set("colors = 5", id);
    // 768 is 0x300, both folder bits, and spares the folder itself. The subfolder gets 256, one
    // bit of the two, which is not enough, so it is reset like a file.
    Set("file_kind = 768", folder);
    Set("file_kind = 256", subfolder);
    mComponent.ResetColorForItemAndNonFolderChildren(folder);
    EXPECT_EQ(Column("colors", folder), "5");
    EXPECT_EQ(Column("colors", child), "1");
    EXPECT_EQ(Column("colors", subfolder), "1");
    // Untouched because it is no direct child of the folder, whatever its kind.
    EXPECT_EQ(Column("colors", grandchild), "5");

    // This variant ignores file_kind and goes all the way down, so it also resets the folder that
    // was spared before.
    mComponent.ResetColorForItemAndDescendants(folder);
    EXPECT_EQ(Column("colors", folder), "1");
    EXPECT_EQ(Column("colors", grandchild), "1");
}

TEST_F(TImportExport, ColouredAndKeywordedChildrenAndDescendants) {
    const std::int32_t place = mLibrary.Place("Lib", kUserPlace);
    const std::int32_t folder = mLibrary.Folder("Lib/F");
    const std::int32_t plain = mLibrary.Entry("Lib/F/plain.wav", SType("wav "));
    const std::int32_t red = mLibrary.Entry("Lib/F/red.wav", SType("wav "));
    const std::int32_t tagged = mLibrary.Entry("Lib/F/tagged.wav", SType("wav "), {{"user-keyword", {"A", "B"}}});
    const std::int32_t deep = mLibrary.Entry("Lib/F/Sub/deep.wav", SType("wav "), {{"user-keyword", {"C"}}});
    // 3 is bit 1 plus bit 0, and the 5 given to the deeper file is bit 2 plus bit 0. These two
    // colour bits are what the FileWithColorExists checks further down look for.
    Set("colors = 3", red);
    Set("colors = 5", deep);
    // Looks at direct children alone, so the coloured file in "Sub" is missing here but appears in
    // the query over all descendants.
    EXPECT_EQ(mComponent.GetNonFolderChildrenWithColors(folder), std::vector<std::int32_t>{red});
    std::vector<std::int32_t> coloured = mComponent.DescendantFilesWithColors(place);
    std::sort(coloured.begin(), coloured.end());
    EXPECT_EQ(coloured, (std::vector<std::int32_t>{red, deep}));
    // The file is listed once for each of its two user keywords, so callers must expect repeats.
    // The query for a whole place returns it once.
    EXPECT_EQ(mComponent.GetNonFolderChildrenWithUserKeywords(folder), (std::vector<std::int32_t>{tagged, tagged}));
    std::vector<std::int32_t> keyworded = mComponent.GetUserKeywordAssignedItemsForPlace(place);
    std::sort(keyworded.begin(), keyworded.end());
    EXPECT_EQ(keyworded, (std::vector<std::int32_t>{tagged, deep}));
    EXPECT_TRUE(mComponent.FileWithColorExists(1));
    // Index 34 wraps to 34 - 32 = 2, the bit held by the deeper file. Index 3 would need bit 3,
    // value 8, which no file has.
    EXPECT_TRUE(mComponent.FileWithColorExists(34));
    EXPECT_FALSE(mComponent.FileWithColorExists(3));
    (void)plain;
}

TEST_F(TImportExport, FileExportDataNamesThePlaceAndItsKind) {
    const std::int32_t place = mLibrary.Place("Lib", kUserPlace);
    const std::int32_t file =
        mLibrary.Entry("Lib/a.wav", SType("wav "), {{"keyword", {"K"}}, {"user-keyword", {"U1", "U2"}}});
    // An entry that belongs to no place, with place_id 0, to see which folder kind is reported
    // when there is no place to take it from.
    mDatabase.Execute("INSERT INTO files (parent_id, file_type, name, place_id) VALUES (0, 1886156135, 'Synth', 0)");
    const std::int32_t plugin = std::stoi(SColumn(mDatabase, "SELECT file_id FROM files WHERE name = 'Synth'"));

    const std::optional<TExportData> ofFile = mComponent.GetFileExportData(file);
    ASSERT_TRUE(ofFile);
    EXPECT_EQ(ofFile->mPlaceId, place);
    EXPECT_EQ(ofFile->mFolderKind, kUserPlace);
    EXPECT_EQ(ofFile->mName, "a.wav");
    EXPECT_EQ(ofFile->mKeywords, (std::set<TString>{TString("K")}));
    EXPECT_EQ(ofFile->mUserKeywords, (std::set<TString>{TString("U1"), TString("U2")}));

    const std::optional<TExportData> ofPlace = mComponent.GetFileExportData(place);
    ASSERT_TRUE(ofPlace);
    // A place reports itself as its own place, and the kind it was registered with.
    EXPECT_EQ(ofPlace->mPlaceId, place);
    EXPECT_EQ(ofPlace->mFolderKind, kUserPlace);

    const std::optional<TExportData> ofPlugin = mComponent.GetFileExportData(plugin);
    ASSERT_TRUE(ofPlugin);
    // Kind 10 stands in for entries without a place.
    EXPECT_EQ(ofPlugin->mFolderKind, 10);

    // An id without a row gives an empty optional, not a record with default values.
    EXPECT_FALSE(mComponent.GetFileExportData(999));
}

// Each item once, with its keyword and user-keyword values gathered.
TEST_F(TImportExport, ExportDataOfAFolderAndOfAPlace) {
    const std::int32_t place = mLibrary.Place("Lib", kUserPlace);
    const std::int32_t folder = mLibrary.Folder("Lib/F");
    const std::int32_t tagged =
        mLibrary.Entry("Lib/F/tagged.wav", SType("wav "), {{"keyword", {"K"}}, {"user-keyword", {"U1", "U2"}}});
    const std::int32_t bare = mLibrary.Entry("Lib/F/bare.wav", SType("wav "));
    const std::int32_t deep = mLibrary.Entry("Lib/F/Sub/deep.wav", SType("wav "), {{"user-keyword", {"D"}}});
    // Takes the rows by value so they can be moved into the map. A later row with the same id
    // replaces the earlier one, so an item split over several rows would lose values and fail the
    // keyword checks.
    auto byId = [](std::vector<TExportData> rows) {
        std::map<std::int32_t, TExportData> map;
        for (TExportData &row : rows)
            map[row.mFileId] = std::move(row);
        return map;
    };
    const std::map<std::int32_t, TExportData> ofFolder = byId(mComponent.GetExportDataForFolder(folder));
    // The two files directly in the folder, the one without keywords included. Neither "Sub" nor
    // the file inside it is part of the result.
    EXPECT_EQ(ofFolder.size(), 2u);
    ASSERT_EQ(ofFolder.count(tagged), 1u);
    EXPECT_EQ(ofFolder.at(tagged).mKeywords, (std::set<TString>{TString("K")}));
    EXPECT_EQ(ofFolder.at(tagged).mUserKeywords, (std::set<TString>{TString("U1"), TString("U2")}));
    EXPECT_EQ(ofFolder.at(tagged).mParentId, folder);
    EXPECT_EQ(ofFolder.count(bare), 1u);

    const std::map<std::int32_t, TExportData> ofPlace = byId(mComponent.GetExportDataForPlace(place));
    // The query for a place goes through all levels and returns folders as well as files, but
    // leaves out the place itself.
    EXPECT_EQ(ofPlace.count(folder), 1u);
    ASSERT_EQ(ofPlace.count(deep), 1u);
    EXPECT_EQ(ofPlace.at(deep).mUserKeywords, (std::set<TString>{TString("D")}));
    EXPECT_EQ(ofPlace.count(place), 0u);
}

TEST_F(TImportExport, PendingItemsAreListedWithTheirKeywordsOrEmptySets) {
    const std::int32_t bare = mLibrary.Entry("Lib/bare.wav", SType("wav "));
    const std::int32_t tagged = mLibrary.Entry("Lib/tagged.wav", SType("wav "), {{"user-keyword", {"U"}}});
    // Has a user keyword but no bit 32, so it shows that pending items are chosen by the flag and
    // not by their keywords.
    mLibrary.Entry("Lib/done.wav", SType("wav "), {{"user-keyword", {"V"}}});
    Set("flags = flags | 32", bare);
    Set("flags = flags | 32", tagged);
    std::vector<TExportData> pending = mComponent.GetAllNonExportedItems();
    // Sorted by id because the query's order is not part of the check; the file without keywords
    // was added first and therefore comes first.
    std::sort(pending.begin(), pending.end(), [](auto &a, auto &b) { return a.mFileId < b.mFileId; });
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].mFileId, bare);
    // An item without any keywords must still be listed, with empty sets, so that its other
    // changes can be exported.
    EXPECT_TRUE(pending[0].mKeywords.empty());
    EXPECT_TRUE(pending[0].mUserKeywords.empty());
    EXPECT_EQ(pending[1].mUserKeywords, (std::set<TString>{TString("U")}));

    mComponent.ResetPendingExportFlag({bare, tagged});
    EXPECT_TRUE(mComponent.GetAllNonExportedItems().empty());
}

TEST_F(TImportExport, ReimportFlagsOfFolders) {
    const std::int32_t a = mLibrary.Folder("Lib/A");
    const std::int32_t b = mLibrary.Folder("Lib/B");
    mComponent.SetPendingReimportFlagForFolder(a);
    mComponent.SetPendingReimportFlagForFolder(b);
    // Id 0 is accepted and has no effect: the list that follows holds just the two real folders.
    mComponent.SetPendingReimportFlagForFolder(0);
    EXPECT_EQ(mComponent.GetAllFoldersNeedingReimport(), (std::vector<std::int32_t>{a, b}));
    // Takes the mark off the listed folders alone, so the second one remains on the list.
    mComponent.ResetPendingReimportFlag({a});
    EXPECT_EQ(mComponent.GetAllFoldersNeedingReimport(), std::vector<std::int32_t>{b});
}

TEST_F(TImportExport, OnlyColouredItemsBecomePendingExport) {
    const std::int32_t plain = mLibrary.Entry("Lib/plain.wav", SType("wav "));
    const std::int32_t red = mLibrary.Entry("Lib/red.wav", SType("wav "));
    Set("colors = 3", red);
    // Asking for a file without colours changes nothing, so callers need not check the colours
    // first.
    mComponent.SetPendingExportFlagForColoredFile(plain);
    EXPECT_EQ(Column("flags & 32", plain), "0");
    mComponent.SetPendingExportFlagForAllColoredFiles();
    EXPECT_EQ(Column("flags & 32", plain), "0");
    // 3 has a colour bit besides bit 0, which is what makes this file count as coloured.
    EXPECT_EQ(Column("flags & 32", red), "32");
}

// A database that was never opened throws on every statement lookup.
TEST(TImportExportDbComponent, AQueryGivenIdZeroAnswersEmptyWithoutRunning) {
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    TImportExportDbComponent &component = database->GetImportExportComponent();
    // The inner check covers the answer and the outer one that no statement was looked up, so the
    // id has to be tested before the database is touched. The -1 further down shows that negative
    // ids are turned away as well.
    EXPECT_FALSE(SRunsAQuery([&] { EXPECT_FALSE(component.GetFileExportData(0)); }));
    EXPECT_FALSE(SRunsAQuery([&] { EXPECT_TRUE(component.GetExportDataForFolder(0).empty()); }));
    EXPECT_FALSE(SRunsAQuery([&] { EXPECT_TRUE(component.GetExportDataForPlace(-1).empty()); }));
    EXPECT_FALSE(SRunsAQuery([&] { EXPECT_TRUE(component.GetNonFolderChildrenWithColors(0).empty()); }));
    EXPECT_FALSE(SRunsAQuery([&] { EXPECT_TRUE(component.DescendantFilesWithColors(0).empty()); }));
    EXPECT_FALSE(SRunsAQuery([&] { EXPECT_TRUE(component.GetNonFolderChildrenWithUserKeywords(0).empty()); }));
    EXPECT_FALSE(SRunsAQuery([&] { EXPECT_TRUE(component.GetUserKeywordAssignedItemsForPlace(0).empty()); }));
    // The counterpart with a usable id: it does reach the database, which shows that the probe can
    // report a query and gives the negative results above their meaning.
    EXPECT_TRUE(SRunsAQuery([&] { component.GetExportDataForFolder(1); }));
}

} // namespace
