/*
 * Builds small keyword libraries and checks how keyword values, keyword entries and the links
 * between files and keywords change together. A keyword path such as "Genre|Techno" is a chain of
 * entries in the files table, a file's own values sit in its metadata, and the keywords table
 * links the two. Writes go through the metadata component or through the database methods above
 * it, and the tests read all three places back with plain SQL. User keywords and file keywords
 * share the same entries but differ in their effects: a change to user keywords can mark the file
 * for export with bit 32. The last test looks up the entry of a device.
 */
#include "library/TFileDbMetadata.h"

#include "label_test_library.h"
#include "library/device_id.h"
#include "library_test_support.h"

#include <gtest/gtest.h>

namespace {

namespace ol = zorvant::oxil_library;

// The keyword tree "<keywords>"/Genre/Techno with files tagged under the keyword keys.
struct TKeywordLibrary {
    // Adding the full path also creates its parent. The call returns the id of the last part, so
    // the id of "Genre" has to be looked up separately.
    TKeywordLibrary() {
        mTechno = mDatabase.AddKeyword(TString("Genre|Techno"));
        mGenre = mDatabase.FindKeywordFileId(TString("Genre"));
    }

    std::int32_t Tagged(const std::string &name, const std::vector<TTestValue> &values) {
        return mLibrary.Entry("Lib/" + name, SType("wav "), values);
    }
    std::string Query(const std::string &sql) { return SColumn(mDatabase, sql); }
    std::string Of(std::int32_t id, const std::string &select) {
        return Query("SELECT " + select + " FROM files WHERE file_id = " + std::to_string(id));
    }
    // The inner query sorts the ids so that the joined text is stable. A file without links gives
    // an empty string.
    std::string Links(std::int32_t fileId) {
        return Query("SELECT group_concat(keyw_id) FROM (SELECT keyw_id FROM keywords WHERE file_id = " +
                     std::to_string(fileId) + " ORDER BY keyw_id)");
    }
    // Values come back in sorted order, not in the order they were written, so expected texts such
    // as "Keep,New" have to be alphabetical.
    std::string Values(std::int32_t fileId, const std::string &key) {
        return Query("SELECT group_concat(value, ',') FROM (SELECT mv.value FROM metadata AS md JOIN metadata_values "
                     "AS mv ON mv.id = md.value_id WHERE md.file_id = " +
                     std::to_string(fileId) + " AND md.key = metadatakeyid('" + key + "') ORDER BY mv.value)");
    }
    // Everything a keyword write may change.
    std::string Snapshot() {
        // Each of the three tables needs at least one row: group_concat over no rows is NULL, and
        // || turns the whole text into NULL with it.
        return Query("SELECT (SELECT group_concat(file_id || ':' || name || ':' || flags) FROM files) || '/' || "
                     "(SELECT group_concat(file_id || ':' || key || ':' || value_id) FROM metadata) || '/' || "
                     "(SELECT group_concat(file_id || ':' || keyw_id) FROM keywords)");
    }

    TLabelTestLibrary mLibrary;
    // The references are bound in the order of declaration, so the library has to stand above the
    // database and the database above its component.
    TFileDatabase &mDatabase = mLibrary.Database();
    TFileDbMetadata &mMetadata = mDatabase.GetMetadataComponent();
    std::int32_t mGenre = 0;
    std::int32_t mTechno = 0;
};

// The library is a plain struct besides the fixture, which lets a test create further fresh ones
// in a loop.
class TKeywords : public testing::Test, public TKeywordLibrary {};

TEST_F(TKeywords, TheTreeOfAKeywordHoldsItsPathAndThoseBelow) {
    ASSERT_GT(mGenre, 0);
    // Names are full paths, and the tree starts with the keyword itself. A leaf yields just its
    // own path, and id 0 yields nothing.
    EXPECT_EQ(SNames(mMetadata.KeywordTree(mGenre)), (std::vector<std::string>{"Genre", "Genre|Techno"}));
    EXPECT_EQ(SNames(mMetadata.KeywordTree(mTechno)), std::vector<std::string>{"Genre|Techno"});
    EXPECT_TRUE(mMetadata.KeywordTree(0).empty());
}

// A path that the file also brings as its own keyword is no user keyword of it.
TEST_F(TKeywords, APathAlsoAFileKeywordIsNoUserKeyword) {
    const std::int32_t both = Tagged("both.wav", {{"user-keyword", {"Genre|Techno"}}, {"keyword", {"Genre|Techno"}}});
    const std::int32_t user = Tagged("user.wav", {{"user-keyword", {"Genre|Techno", "Genre"}}});
    // Asking for "Genre" covers the paths below it too, which is why a file tagged with
    // "Genre|Techno" is found.
    const TUserKeywordsByFile byFile = mMetadata.UserKeywordsByFileId(mGenre);
    EXPECT_EQ(byFile.count(both), 0u);
    ASSERT_EQ(byFile.count(user), 1u);
    std::vector<std::string> paths = SNames(byFile.at(user));
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"Genre", "Genre|Techno"}));
    EXPECT_TRUE(mMetadata.UserKeywordsByFileId(0).empty());

    // Removes the links that rest on user keywords alone. The first file keeps its link to
    // "Techno" because its own keyword still needs it, while the second loses both of its links.
    mMetadata.RemoveUserKeywFileMappings(mGenre);
    EXPECT_EQ(Links(both), std::to_string(mTechno));
    EXPECT_EQ(Links(user), "");
}

TEST_F(TKeywords, OnlyUserKeywordsMarkTheFilePendingExport) {
    // One row for each combination of the two switches. mFileKeywords selects which kind of
    // keyword is written, and mFlag is the expected state of bit 32, which appears in a single
    // row: export requested and user keywords written.
    struct Case {
        bool mPending;
        bool mFileKeywords;
        const char *mKey;
        const char *mFlag;
    };
    int n = 0;
    for (const Case &c : {Case{true, true, "keyword", "0"}, Case{false, true, "keyword", "0"},
                          Case{true, false, "user-keyword", "32"}, Case{false, false, "user-keyword", "0"}}) {
        const std::int32_t file = Tagged("f" + std::to_string(n++) + ".wav", {{c.mKey, {"Old"}}});
        // The empty name in the middle is dropped, so "A,B" is stored, and "Old" disappears
        // because all earlier values are to be replaced.
        mMetadata.SetKeywordMetadata(file, {TString("A"), TString(""), TString("B")}, TReplaceAllKeywords{}, c.mPending,
                                     c.mFileKeywords);
        EXPECT_EQ(Of(file, "flags & 32"), c.mFlag) << c.mKey << c.mPending;
        EXPECT_EQ(Values(file, c.mKey), "A,B");
    }
}

TEST_F(TKeywords, OldValuesGiveWayOnlyWhenNamed) {
    const std::int32_t file = Tagged("a.wav", {{"user-keyword", {"Keep", "Old"}}});
    // The second list names the values to take away: "Old" goes, "Keep" is not named and stays,
    // and the empty name matches nothing.
    mDatabase.SetFileKeywords(file, {TString("New")}, {TString("Old"), TString("")});
    EXPECT_EQ(Values(file, "user-keyword"), "Keep,New");
    EXPECT_EQ(Of(file, "flags & 32"), "32");
    // An empty list combined with replacing everything is the way to clear all user keywords of a
    // file.
    mMetadata.SetKeywordMetadata(file, {}, TReplaceAllKeywords{}, false, false);
    EXPECT_EQ(Values(file, "user-keyword"), "");
}

TEST_F(TKeywords, RemovingAUserKeywordKeepsEntriesStillUsedAsFileKeywords) {
    struct Case {
        const char *mOtherKey;
        bool mEntriesStay;
    };
    for (const Case &c : {Case{"keyword", true}, Case{"user-keyword", false}}) {
        // Each case needs its own library, since the call under test can delete the keyword
        // entries that the next case relies on.
        TKeywordLibrary fresh;
        const std::int32_t user = fresh.Tagged("user.wav", {{"user-keyword", {"Genre|Techno"}}});
        const std::int32_t other = fresh.Tagged("other.wav", {{c.mOtherKey, {"Genre|Techno"}}});
        // The returned map holds the user keywords as they were before the call; by the time it
        // returns, the values and links of the file are gone and bit 32 is set.
        const TUserKeywordsByFile before = fresh.mDatabase.SetPendingExportForKeywordFiles(fresh.mGenre);
        EXPECT_EQ(before.count(user), 1u);
        EXPECT_EQ(fresh.Values(user, "user-keyword"), "");
        EXPECT_EQ(fresh.Of(user, "flags & 32"), "32");
        EXPECT_EQ(fresh.Links(user), "");
        // With a file keyword on the other file, the entry and its parent are still in use and
        // stay. With a user keyword, the other file loses it in the same call, so nothing holds
        // the two entries any longer.
        EXPECT_EQ(fresh.mDatabase.FindKeywordFileId(TString("Genre|Techno")) != 0, c.mEntriesStay) << c.mOtherKey;
        EXPECT_EQ(fresh.mDatabase.FindKeywordFileId(TString("Genre")) != 0, c.mEntriesStay) << c.mOtherKey;
        (void)other;
    }
}

TEST_F(TKeywords, MetadataKeysOfATree) {
    Tagged("a.wav", {{"user-keyword", {"Genre|Techno"}}});
    // Lists the metadata keys under which files use the tree. With one user keyword in place, that
    // is the single key 'UKey'.
    EXPECT_EQ(mMetadata.MetadataKeysForKeywTree(mGenre), std::vector<std::int32_t>{ol::keyId("UKey")});
    EXPECT_TRUE(mMetadata.MetadataKeysForKeywTree(0).empty());
}

TEST_F(TKeywords, ARenameMovesTheFilesAndTheSubtreeToTheNewName) {
    const std::int32_t file = Tagged("a.wav", {{"user-keyword", {"Genre|Techno", "Other"}}});
    // Renaming the parent rewrites each path that runs through it, so "Genre|Techno" becomes
    // "Style|Techno". "Other" lies outside the tree and is missing from the old and new lists, yet
    // remains among the file's values.
    const TKeywordRenames renames = mDatabase.ApplyKeywordChanges(mGenre, TString("Genre"), TString("Style"));
    ASSERT_EQ(renames.count(file), 1u);
    EXPECT_EQ(SNames(renames.at(file).mOld), std::vector<std::string>{"Genre|Techno"});
    EXPECT_EQ(SNames(renames.at(file).mNew), std::vector<std::string>{"Style|Techno"});
    EXPECT_EQ(Values(file, "user-keyword"), "Other,Style|Techno");
    EXPECT_EQ(Of(file, "flags & 32"), "32");
    const std::int32_t styleTechno = mDatabase.FindKeywordFileId(TString("Style|Techno"));
    EXPECT_GT(styleTechno, 0);
    EXPECT_EQ(mDatabase.FindKeywordFileId(TString("Genre")), 0);
    EXPECT_NE(Links(file).find(std::to_string(styleTechno)), std::string::npos);
}

// A taken name, or one that makes no valid path, writes nothing.
TEST_F(TKeywords, ARenameToATakenOrImpossibleNameWritesNothing) {
    mDatabase.AddKeyword(TString("House"));
    Tagged("a.wav", {{"user-keyword", {"Genre|Techno"}}});
    const std::string before = Snapshot();
    // "House" is taken by another keyword and "Genre" by the entry itself; the rest are empty or
    // contain the path separator, so none can be a single name. Comparing the whole snapshot
    // catches a partial write that an empty result alone would hide.
    for (const char *name : {"House", "Genre", "", "a|b", "|"}) {
        EXPECT_TRUE(mDatabase.ApplyKeywordChanges(mGenre, TString("Genre"), TString(name)).empty()) << name;
        EXPECT_EQ(Snapshot(), before) << name;
    }
}

TEST_F(TKeywords, RemovingAllKeywordsLeavesNoKeywordAndKeepsTheRest) {
    // Three kinds of keyword plus an author, so the removal has to tell keyword keys from other
    // metadata on the same file.
    const std::int32_t file = Tagged("a.wav", {{"keyword", {"Genre|Techno"}},
                                               {"user-keyword", {"Mood|Dark"}},
                                               {"vrtfldcfg-keyword", {"Drums"}},
                                               {"author", {"Me"}}});
    // Makes sure there are links to remove; otherwise the zero count below would prove nothing.
    ASSERT_NE(Links(file), "");
    mMetadata.RemoveAllKeywords();
    EXPECT_EQ(Query("SELECT count(*) FROM keywords"), "0");
    for (const char *key : {"keyword", "user-keyword", "vrtfldcfg-keyword"})
        EXPECT_EQ(Values(file, key), "") << key;
    EXPECT_EQ(Values(file, "author"), "Me");
    EXPECT_EQ(Of(file, "name"), "a.wav");
    // Keyword entries are rows of the files table with their own type, so they have to go as well,
    // and their ancestor rows with them.
    EXPECT_EQ(Query("SELECT count(*) FROM files WHERE file_type = str2fourcc('keyw')"), "0");
    EXPECT_EQ(mDatabase.FindKeywordFileId(TString("Genre")), 0);
    EXPECT_EQ(Query("SELECT count(*) FROM ancestors WHERE file_id NOT IN (SELECT file_id FROM files)"), "0");
}

TEST(TFileDbMetadata, TheEntryOfADevice) {
    TLabelTestLibrary library;
    TFileDatabase &database = library.Database();
    const std::string au = ol::normalizeDeviceId("device:au:instr:Synth");
    const std::string vst3 = ol::normalizeDeviceId("device:vst3:audiofx:Delay");
    const std::string core = "device:zorvant:instr:Piano";
    // Inserts a plug-in row directly and returns its id. The highest file_id is the new row,
    // because ids grow with each insert.
    auto plugin = [&](const std::string &id, std::int32_t flags) {
        database.Execute(("INSERT INTO files (parent_id, file_type, name, device_id, flags) VALUES (0, 1886156135, '" +
                          id + "', '" + id + "', " + std::to_string(flags) + ")")
                             .c_str());
        return std::stoi(SColumn(database, "SELECT max(file_id) FROM files"));
    };
    const std::int32_t auRow = plugin(au, 3);
    // Differs from the first plug-in by bit 16, and that bit keeps it from being found: the lookup
    // answers 0.
    plugin(vst3, 16 | 3);
    library.Place("Core", kCorePlace);
    // A user place nested in a core place. The device folder inside it is still found, since a
    // core place lies above it, whereas "User/Organ" has no core place above it and gives 0.
    library.Place("Core/Nested", kUserPlace);
    const std::int32_t folder = library.DeviceFolder("Core/Nested/Piano", 1, core);
    library.Place("User", kUserPlace);
    library.DeviceFolder("User/Organ", 1, "device:zorvant:instr:Organ");

    struct Case {
        std::string mDeviceId;
        std::int32_t mFileId;
    };
    for (const Case &c : {Case{au, auRow}, Case{vst3, 0}, Case{core, folder}, Case{"device:zorvant:instr:Organ", 0},
                          Case{"device:other:instr:X", 0}, Case{"", 0}})
        EXPECT_EQ(database.GetMetadataComponent().FileIdForDevice(c.mDeviceId), c.mFileId) << c.mDeviceId;
}

} // namespace
