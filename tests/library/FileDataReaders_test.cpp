/*
 * Runs the row readers on SELECT statements made of literals, so a test decides the value at each
 * position without filling tables; one test adds a real library entry instead. The fixture opens
 * an in-memory library before each test and creates the statements on its connection. Most readers
 * step the statement themselves, either to its end or one row per call with false after the last,
 * while SReadExportRow takes the row the statement already stands on. Columns are found by
 * position, and a row with too few of them throws TException. A separate test at the end moves a
 * pack record and needs no database.
 */
#include "library/FileDataReaders.h"

#include "library/TFileDatabase.h"
#include "shared/base/TException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = zorvant::filesystem;

std::string Utf8(const TString &text) { return text.ToStdString(); }

// The result follows the order of the set, not the order in which the rows came.
std::vector<std::string> Utf8(const std::set<TString> &texts) {
    std::vector<std::string> result;
    for (const TString &text : texts)
        result.push_back(text.ToStdString());
    return result;
}

// The twenty columns of a file row; the caller gives the values from colors on.
std::string FileRow(const std::string &nameAndId, const std::string &rest) {
    // The first argument supplies two columns and the literals seven, so rest has to bring the
    // remaining eleven. The size 5000000000 does not fit in 32 bits, so a narrower read would
    // show.
    return "SELECT " + nameAndId + ", 1700000000, 5000000000, 1752637216, 3, 4, 9, 'Place', " + rest;
}

class TFileDataReaders : public ::testing::Test {
protected:
    void SetUp() override {
        mDatabase = new TFileDatabase(KDbOptionMayCreate);
        mDatabase->OpenInMemory();
    }
    // The text is used as it is, without bound parameters, so callers write their own quotes and
    // NULLs. SetUp must have opened the database first.
    TDbStatementRef Statement(const std::string &sql) {
        return mDatabase->GetConnection()->CreateStatement(TString::FromUtf8(sql));
    }

    // Belongs to the fixture, so it outlives the statements that a test body holds in local
    // variables.
    TPtr<TFileDatabase> mDatabase;
};

TEST_F(TFileDataReaders, FileRowsKeepEveryColumnByPosition) {
    // The two rows are chosen so that each of the four bool fields is seen both true and false.
    // The second also has NULL in text columns.
    TDbStatementRef query =
        Statement(FileRow("'Kick.wav', 17", "7, 2, 'device:x', 5, 'edit', 1700000001, 1280, 15, 0.5, 'Sample', 0") +
                  " UNION ALL " + FileRow("'Snare.wav', 18", "1, 0, NULL, 0, NULL, 0, 1, 14, 0, NULL, 1"));
    const std::vector<TFileData> rows = SQueryToFileDataVector(query);
    ASSERT_EQ(rows.size(), 2u);

    const TFileData &kick = rows[0];
    EXPECT_EQ(Utf8(kick.mName), "Kick.wav");
    EXPECT_EQ(kick.mFileId, 17);
    EXPECT_EQ(kick.mModDate, 1700000000);
    EXPECT_EQ(kick.mFileSize, 5000000000);
    EXPECT_EQ(kick.mFileType, 1752637216);
    EXPECT_EQ(kick.mSubtype, 3);
    EXPECT_EQ(kick.mUseCount, 4);
    EXPECT_EQ(kick.mPlaceId, 9);
    EXPECT_EQ(Utf8(kick.mPlaceName), "Place");
    // The stored 7 arrives as 6, and the 1 of the second row as 0: the lowest bit, set in both, is
    // gone from the result. The other readers with a colors column are held to the same rule
    // below.
    EXPECT_EQ(kick.mColors, 6);
    EXPECT_EQ(kick.mDeviceType, 2);
    EXPECT_EQ(Utf8(kick.mDeviceId), "device:x");
    EXPECT_EQ(Utf8(kick.mEditSource), "edit");
    EXPECT_EQ(kick.mEditDate, 1700000001);
    EXPECT_TRUE(kick.mIsSynced);
    EXPECT_TRUE(kick.mHasFeatures);
    EXPECT_TRUE(kick.mIsCurrentFeVersion);
    EXPECT_EQ(Utf8(kick.mFileTypeShortName), "Sample");
    EXPECT_FALSE(kick.mIsDirectMatch);
    // The twenty columns hold no device path, so a file row leaves it empty; plug-in rows fill it.
    EXPECT_TRUE(kick.mDevicePath.IsEmpty());

    const TFileData &snare = rows[1];
    EXPECT_EQ(snare.mColors, 0);
    EXPECT_FALSE(snare.mIsSynced);
    EXPECT_FALSE(snare.mHasFeatures);
    EXPECT_FALSE(snare.mIsCurrentFeVersion);
    EXPECT_TRUE(snare.mIsDirectMatch);
    // A NULL in a text column reads as an empty string.
    EXPECT_TRUE(snare.mDeviceId.IsEmpty());

    // The reader left the statement reset: it runs again from the start.
    EXPECT_EQ(SQueryToFileDataVector(query).size(), 2u);
}

TEST_F(TFileDataReaders, TheCommonSelectListReadsALibraryEntry) {
    TFileDatabase::TFileNameResourceIdentityStrategy strategy(mDatabase.Get());
    const std::int32_t id = mDatabase->AddOrUpdateResource(TLibraryLocation::FromPath(fs::path(u"/zrv-none/x.wav"), 0),
                                                           std::nullopt, strategy);
    // Without a valid id the query below could not find the entry, so the test stops here.
    ASSERT_GT(id, 0);
    // Ties the shared column list to the positions the reader uses. The checks look at the first
    // two columns and the last one, so a column added or dropped in between shifts the last and
    // can be noticed.
    const std::vector<TFileData> rows = SQueryToFileDataVector(Statement(
        std::string("SELECT ") + KFileDataColumnsSql + " FROM files AS f WHERE f.file_id = " + std::to_string(id)));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].mFileId, id);
    EXPECT_EQ(Utf8(rows[0].mName), "x.wav");
    EXPECT_TRUE(rows[0].mIsDirectMatch);
}

TEST_F(TFileDataReaders, NoRowsAndColumnCounts) {
    // WHERE 0 keeps all twenty columns but yields no row, which gives an empty result and no
    // exception.
    EXPECT_TRUE(SQueryToFileDataVector(Statement(FileRow("'a', 1", "0, 0, '', 0, '', 0, 0, 0, 0, '', 1") + " WHERE 0"))
                    .empty());

    // One column short throws after stepping; one more than needed is ignored.
    TFileData out;
    TDbStatementRef narrow = Statement(FileRow("'a', 1", "0, 0, '', 0, '', 0, 0, 0, 0, ''"));
    EXPECT_THROW(SReadFileData(*narrow, out), TException);
    TDbStatementRef wide = Statement(FileRow("'a', 1", "0, 0, '', 0, '', 0, 0, 0, 0, '', 1, 'extra'"));
    ASSERT_TRUE(SReadFileData(*wide, out));
    EXPECT_EQ(out.mFileId, 1);
    // The second call finds no further row and reports that by returning false.
    EXPECT_FALSE(SReadFileData(*wide, out));
    EXPECT_THROW(SQueryToFileDataVector(Statement("SELECT 1")), TException);
}

TEST_F(TFileDataReaders, PluginRowsAreRecordsOfPlugIns) {
    // Eleven columns in an order of their own: the id comes before the name here, the reverse of a
    // file row.
    const std::vector<TFileData> rows = SQueryToPluginFileDataVector(
        Statement("SELECT 5, 'Synth', 99, 3, 'Plug-ins', 'VST3|Vendor', 'device:vst3:instr:x', 64, 3, 12, 'VST3'"));
    ASSERT_EQ(rows.size(), 1u);
    const TFileData &row = rows[0];
    EXPECT_EQ(row.mFileId, 5);
    EXPECT_EQ(Utf8(row.mName), "Synth");
    EXPECT_EQ(row.mPlaceId, 3);
    EXPECT_EQ(Utf8(row.mPlaceName), "Plug-ins");
    EXPECT_EQ(Utf8(row.mDevicePath), "VST3|Vendor");
    EXPECT_EQ(Utf8(row.mDeviceId), "device:vst3:instr:x");
    EXPECT_EQ(row.mColors, 2);
    EXPECT_EQ(row.mUseCount, 12);
    EXPECT_EQ(Utf8(row.mFileTypeShortName), "VST3");
    EXPECT_EQ(static_cast<std::uint32_t>(row.mFileType), KPluginTypeId);
    // The row contains no zero, so these values cannot come from one of its columns; a plug-in
    // record simply has no subtype, date or direct match.
    EXPECT_EQ(row.mSubtype, 0);
    EXPECT_EQ(row.mModDate, 0);
    EXPECT_FALSE(row.mIsDirectMatch);
    EXPECT_THROW(SQueryToPluginFileDataVector(Statement("SELECT 1, 2, 3")), TException);
}

// The parameter is an array of five characters, four plus the closing zero, so a code of another
// length does not compile. The cast gives the signed type that the rows and records use.
constexpr std::int32_t Key(const char (&code)[5]) { return static_cast<std::int32_t>(AFileTypes::MakeTypeId(code)); }

std::string PackRow(std::int32_t fileId, const char *name, std::int32_t key, const std::string &intValue,
                    const std::string &textValue) {
    // Builds the seven columns of a pack row. A key of 0 becomes NULL, which stands for a pack
    // without metadata. The name is quoted here, whereas the two values are raw SQL, so the caller
    // passes NULL or a quoted text. The closing 42 and 1 are the file type and the direct match.
    return "SELECT " + std::to_string(fileId) + ", '" + name + "', " + (key == 0 ? "NULL" : std::to_string(key)) +
           ", " + intValue + ", " + textValue + ", 42, 1";
}

TEST_F(TFileDataReaders, PackRowsGatherOneRecordPerPack) {
    // The row of pack 2 stands between rows of pack 1, so rows must be gathered by file id and not
    // by being neighbours. The last row has a key that is no pack field and must leave the record
    // alone.
    const std::string sql = PackRow(1, "file-name", Key("PaVn"), "NULL", "'Vendor'") + " UNION ALL " +
                            PackRow(2, "bare", 0, "NULL", "NULL") + " UNION ALL " +
                            PackRow(1, "ignored", Key("PaNm"), "NULL", "'Shown'") + " UNION ALL " +
                            PackRow(1, "ignored", Key("PaDS"), "7000000000", "NULL") + " UNION ALL " +
                            PackRow(1, "ignored", Key("PaIS"), "12", "NULL") + " UNION ALL " +
                            PackRow(1, "ignored", Key("PaId"), "NULL", "'www.example.com/1'") + " UNION ALL " +
                            PackRow(1, "ignored", Key("PaVr"), "NULL", "'1.2'") + " UNION ALL " +
                            PackRow(1, "ignored", Key("Anno"), "NULL", "''") + " UNION ALL " +
                            PackRow(1, "ignored", Key("PaDU"), "NULL", "'https://example.com/a%20b'") + " UNION ALL " +
                            PackRow(1, "ignored", Key("PaPU"), "NULL", "'https://example.com/page'") + " UNION ALL " +
                            PackRow(1, "ignored", Key("titl"), "NULL", "'not a pack field'");
    const std::vector<TPackRecord> packs = SQueryToPackVector(Statement(sql));
    ASSERT_EQ(packs.size(), 2u);
    // The order of the packs is not part of the contract, so they are picked by id.
    const TPackRecord &pack = packs[0].mFileId == 1 ? packs[0] : packs[1];
    const TPackRecord &bare = packs[0].mFileId == 1 ? packs[1] : packs[0];

    EXPECT_EQ(Utf8(pack.mName), "Shown");
    EXPECT_EQ(Utf8(pack.mSourceVendor), "Vendor");
    EXPECT_EQ(Utf8(pack.mPackUniqueId), "www.example.com/1");
    EXPECT_EQ(Utf8(pack.mPackVersion), "1.2");
    EXPECT_TRUE(pack.mAnnotation.IsEmpty());
    // Taken from the integer column and too large for 32 bits.
    EXPECT_EQ(pack.mDownloadSize, 7000000000);
    EXPECT_EQ(pack.mInstallationSize, 12);
    // The path is held decoded, so %20 has become a blank.
    EXPECT_EQ(Utf8(pack.mDownloadUrl.mPath), "/a b");
    EXPECT_EQ(Utf8(pack.mPageUrl.ToString()), "https://example.com/page");
    EXPECT_EQ(pack.mFileType, 42);
    EXPECT_TRUE(pack.mIsDirectMatch);

    EXPECT_EQ(bare.mFileId, 2);
    // A pack whose only row has a NULL key still gets a record, under its file name.
    EXPECT_EQ(Utf8(bare.mName), "bare");
    EXPECT_TRUE(bare.mPackUniqueId.IsEmpty());
}

TEST_F(TFileDataReaders, ThePackDisplayNameWinsWhateverTheRowOrder) {
    // The display name comes first here and the vendor row repeats the file name after it. A
    // reader that took the name from each row would end with "file-name".
    const std::vector<TPackRecord> packs =
        SQueryToPackVector(Statement(PackRow(1, "file-name", Key("PaNm"), "NULL", "'Shown'") + " UNION ALL " +
                                     PackRow(1, "file-name", Key("PaVn"), "NULL", "'Vendor'")));
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(Utf8(packs[0].mName), "Shown");
}

TEST_F(TFileDataReaders, APackAddressThatIsNoUrlThrows) {
    // The text has nothing before its colon. The failure reaches the caller; the pack is not
    // returned with an empty address.
    EXPECT_THROW(SQueryToPackVector(Statement(PackRow(1, "p", Key("PaPU"), "NULL", "':nothing'"))), TException);
}

TEST_F(TFileDataReaders, ExportRowsCollectKeywordSets) {
    // One row per keyword, with the file's own columns repeated. An empty keyword with key 0
    // stands for none, the second 'Drums' falls together with the first, and 'Other' has a key
    // that belongs to neither set.
    const std::string sql = "SELECT 3, 1, 77, 'Kick.wav', 5, '', 0 UNION ALL "
                            "SELECT 3, 1, 77, 'Kick.wav', 5, 'Drums', " +
                            std::to_string(Key("Keyw")) + " UNION ALL SELECT 3, 1, 77, 'Kick.wav', 5, 'Drums', " +
                            std::to_string(Key("Keyw")) + " UNION ALL SELECT 3, 1, 77, 'Kick.wav', 5, 'Mine', " +
                            std::to_string(Key("UKey")) + " UNION ALL SELECT 3, 1, 77, 'Kick.wav', 5, 'Other', " +
                            std::to_string(Key("titl")) + " UNION ALL SELECT 4, 1, 78, 'Plain', 1, '', 0";
    const std::vector<TExportData> records = SQueryToExportDataVector(Statement(sql));
    // Five rows for file 3 and one for file 4 make two records, and these are expected in the
    // order of the query.
    ASSERT_EQ(records.size(), 2u);
    const TExportData &kick = records[0];
    EXPECT_EQ(kick.mFileId, 3);
    EXPECT_EQ(kick.mParentId, 1);
    EXPECT_EQ(kick.mFileType, 77);
    EXPECT_EQ(kick.mName, "Kick.wav");
    EXPECT_EQ(kick.mColors, 4);
    // These rows have no column for place or folder kind, so both fields keep their initial
    // values, 0 and -1.
    EXPECT_EQ(kick.mPlaceId, 0);
    EXPECT_EQ(kick.mFolderKind, -1);
    EXPECT_EQ(Utf8(kick.mKeywords), std::vector<std::string>{"Drums"});
    EXPECT_EQ(Utf8(kick.mUserKeywords), std::vector<std::string>{"Mine"});

    EXPECT_EQ(records[1].mFileId, 4);
    EXPECT_TRUE(records[1].mKeywords.empty());
    EXPECT_TRUE(records[1].mUserKeywords.empty());
}

TEST_F(TFileDataReaders, ASingleExportRowAndItsMetadata) {
    TDbStatementRef row = Statement("SELECT 3, 1, 77, 9, 2, 'Kick.wav', 7");
    // SReadExportRow does not step, so the statement must be moved onto its row first. This layout
    // also differs from the one above: place and folder kind come before the name.
    ASSERT_TRUE(row->Next());
    TExportData record = SReadExportRow(*row);
    EXPECT_EQ(record.mFileId, 3);
    EXPECT_EQ(record.mParentId, 1);
    EXPECT_EQ(record.mFileType, 77);
    EXPECT_EQ(record.mPlaceId, 9);
    EXPECT_EQ(record.mFolderKind, 2);
    EXPECT_EQ(record.mName, "Kick.wav");
    EXPECT_EQ(record.mColors, 6);

    // Adds keywords to a record that already exists, from pairs of text and key. The empty text is
    // dropped even though its key is a keyword key.
    SReadExportableMetadata(record, Statement("SELECT 'Drums', " + std::to_string(Key("Keyw")) +
                                              " UNION ALL SELECT 'Mine', " + std::to_string(Key("UKey")) +
                                              " UNION ALL SELECT '', " + std::to_string(Key("Keyw"))));
    EXPECT_EQ(Utf8(record.mKeywords), std::vector<std::string>{"Drums"});
    EXPECT_EQ(Utf8(record.mUserKeywords), std::vector<std::string>{"Mine"});
    EXPECT_THROW(SReadExportableMetadata(record, Statement("SELECT 'x'")), TException);
}

TEST_F(TFileDataReaders, IdsColorsAndUsage) {
    // The ids are deliberately unsorted: 4, 2, 9 must come back in that order.
    EXPECT_EQ(SQueryToIdVector(Statement("SELECT 4 UNION ALL SELECT 2 UNION ALL SELECT 9")),
              (std::vector<std::int32_t>{4, 2, 9}));

    const std::vector<TIdColorRow> colors = SQueryToIdColorRows(Statement("SELECT 1, 7, 30 UNION ALL SELECT 2, 1, 31"));
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(colors[0].mId, 1);
    EXPECT_EQ(colors[0].mColors, 6);
    EXPECT_EQ(colors[0].mValue, 30);
    EXPECT_EQ(colors[1].mColors, 0);
    EXPECT_THROW(SQueryToIdColorRows(Statement("SELECT 1, 7")), TException);

    TFileUsage usage;
    // The use count is the second column and the colors the third; the 12 in front reaches neither
    // of the checked fields.
    TDbStatementRef row = Statement("SELECT 12, 5, 3");
    ASSERT_TRUE(SReadFileUsageRow(*row, usage));
    EXPECT_EQ(usage.mUseCount, 5);
    EXPECT_EQ(usage.mColors, 2);
    EXPECT_FALSE(SReadFileUsageRow(*row, usage));
}

} // namespace

namespace {

TEST(TPackRecord, MovingTakesTheTextsAndAddresses) {
    TPackRecord source;
    source.mName = TString("Pack");
    source.mPageUrl = TUrl(TString("https://example.com/page"));
    const TPackRecord moved = std::move(source);
    EXPECT_EQ(moved.mName.ToStdString(), "Pack");
    EXPECT_EQ(moved.mPageUrl.mPath.ToStdString(), "/page");
    // The standard library promises only a valid state for a string that was moved from. This test
    // asks for more: the source's texts and address must be empty afterwards.
    EXPECT_TRUE(source.mName.IsEmpty());
    EXPECT_TRUE(source.mPageUrl.mPath.IsEmpty());
}

} // namespace
