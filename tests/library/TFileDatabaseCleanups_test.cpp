/*
 * Makes rows of the database stale, mostly with direct SQL, runs the cleanup meant for them and
 * checks both what goes and what stays. The base fixture supplies the database and the query
 * helpers; two files in one folder give each test an entry to damage and one to compare it with.
 * The last two tests cover what the cleanups log and when stored scanner versions count as
 * outdated. That last check depends on a lookup set outside the database, which has to be reset
 * after a test.
 */
#include "library/ReaderVersionLookup.h"
#include "library/TFileDatabase.h"
#include "library/UserKeywordsFile.h"

#include "record_test_support.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace fs = zorvant::filesystem;

class TCleanups : public TRecordsTest {
protected:
    // The base class comes first because it provides mDatabase. Both files lie in lib, which a
    // later test registers as a library folder.
    void SetUp() override {
        TRecordsTest::SetUp();
        mFirst = mDatabase->AddOrUpdateFile(WriteFile("lib/a.wav", "a"), std::nullopt);
        mSecond = mDatabase->AddOrUpdateFile(WriteFile("lib/b.wav", "b"), std::nullopt);
    }
    void TearDown() override {
        // The lookup is set through a free function and not on the database, so without this reset
        // it would stay in force for tests that run later.
        SSetReaderVersionLookup(nullptr);
        TRecordsTest::TearDown();
    }
    // The number of search rows that no entry names.
    std::string UnnamedSearchRows() {
        // The inner NULL filter is essential: in SQL, NOT IN over a set that contains a NULL is
        // never true. A single entry without a search row would make this count 0 and hide every
        // leftover row.
        return Count("search_aggregation WHERE docid NOT IN (SELECT aggr_id FROM files WHERE aggr_id IS NOT NULL)");
    }

    std::int32_t mFirst = 0;
    std::int32_t mSecond = 0;
};

TEST_F(TCleanups, SearchRowsNoEntryNamesGoAlthoughAnEntryHasNone) {
    const std::vector<std::pair<const char *, std::function<void()>>> cases = {
        {"CleanupSearchAggregation", [&] { mDatabase->CleanupSearchAggregation(); }},
        {"CleanupUnusedSearchAggregation", [&] { mDatabase->CleanupUnusedSearchAggregation(); }},
    };
    for (const auto &[what, cleanup] : cases) {
        // A new search row leaves the old one behind; a copy has none at all.
        mDatabase->RefreshDerivedFileData(mFirst);
        // In the first pass this also strands the row of mSecond. In the second pass the column is
        // NULL already, so the refresh of mFirst alone has to supply the unnamed row that the
        // assertion below demands.
        Execute("UPDATE files SET aggr_id = NULL WHERE file_id = " + Id(mSecond));
        ASSERT_NE(UnnamedSearchRows(), "0") << what;
        cleanup();
        EXPECT_EQ(UnnamedSearchRows(), "0") << what;
        // A cleanup that emptied the whole table would pass the check above, so the row still in
        // use is checked too.
        EXPECT_EQ(
            Count("search_aggregation WHERE docid = (SELECT aggr_id FROM files WHERE file_id = " + Id(mFirst) + ")"),
            "1")
            << what;
    }
}

TEST_F(TCleanups, MetadataValuesAreKeptOnlyForStringKeys) {
    // A metadata row keeps either the id of a value or a plain integer in value_id, depending on
    // its key. Here 9001 belongs to a string key, while both rows with 9002 mean the number
    // itself.
    Execute("INSERT INTO metadata_values (id, value) VALUES (9001, 'named'), (9002, 'number only')");
    Execute("INSERT INTO metadata (file_id, key, value_id) VALUES (" + Id(mFirst) +
            ", metadatakeyid('title'), 9001), (" + Id(mFirst) + ", metadatakeyid('builtin-content'), 9002), (" +
            Id(mSecond) + ", metadatakeyid('zrv-factory-sample'), 9002)");
    // Value 9002 must go although two metadata rows hold that number, because their keys are
    // integer keys and the match is a coincidence.
    mDatabase->CleanupMetadataValues();
    EXPECT_EQ(Query("SELECT id FROM metadata_values WHERE id IN (9001, 9002)"), "9001");
    // The integer rows keep their numbers.
    EXPECT_EQ(Count("metadata WHERE value_id = 9002"), "2");
}

TEST_F(TCleanups, RowsOfADeletedEntryGo) {
    const std::int32_t keyword = mDatabase->AddKeyword(TString(u"Genre|Techno"));
    ASSERT_GT(mDatabase->AssignKeywordToFile(mFirst, TString(u"Genre|Techno")), 0);
    ASSERT_GT(mDatabase->AssignKeywordToFile(mSecond, TString(u"Genre|Techno")), 0);
    // Deleting with plain SQL leaves the ancestor and keyword rows of the entry behind, which is
    // the state the cleanups have to deal with.
    Execute("DELETE FROM files WHERE file_id = " + Id(mFirst));
    ASSERT_NE(Count("ancestors WHERE file_id = " + Id(mFirst)), "0");

    mDatabase->CleanupAncestors();
    EXPECT_EQ(Count("ancestors WHERE file_id = " + Id(mFirst)), "0");
    EXPECT_NE(Count("ancestors WHERE file_id = " + Id(mSecond)), "0");
    // The result is false although an assignment is removed, so false does not mean that nothing
    // was done. With no keywords file given, Techno stays because mSecond still uses it.
    EXPECT_FALSE(mDatabase->CleanupKeywords(fs::path()));
    EXPECT_EQ(Query("SELECT file_id FROM keywords"), Id(mSecond));
    // The keyword is still in use and stays.
    EXPECT_EQ(Column("name", keyword), "Techno");
}

TEST_F(TCleanups, KeywordsOfTheUserKeywordsFileSurviveWithTheirAncestors) {
    zorvant::testing::TempFolder folder;
    const fs::path file = folder / "UserKeywords.txt";
    // Neither keyword below is assigned to a file, so this file alone decides. It holds just the
    // full path; Genre and Techno have to survive as levels above Minimal.
    SSaveUserKeywordsFile(file, {TString(u"Genre|Techno|Minimal")});
    const std::int32_t minimal = mDatabase->AddKeyword(TString(u"Genre|Techno|Minimal"));
    const std::int32_t dark = mDatabase->AddKeyword(TString(u"Mood|Dark"));
    ASSERT_GT(minimal, 0);
    ASSERT_GT(dark, 0);

    EXPECT_FALSE(mDatabase->CleanupKeywords(file));
    EXPECT_EQ(Column("name", minimal), "Minimal");
    // This lists all remaining keyword entries, so it also proves that Mood went together with
    // Dark.
    EXPECT_EQ(Query("SELECT name FROM files WHERE file_type = str2fourcc('keyw') ORDER BY name"),
              "Genre,Minimal,Techno");
    EXPECT_EQ(Column("name", dark), "");
    // Only the path written in the file counts as a user keyword, not the levels above it.
    EXPECT_EQ(Query("SELECT count(*) FROM userkeywords"), "1");
}

TEST_F(TCleanups, EachCleanupLogsItsDurationOnlyWhenTheDatabaseIsOpen) {
    const std::vector<std::pair<std::string, std::function<void(TFileDatabase &)>>> cases = {
        {"Database: Cleanup search aggregation: ", [](TFileDatabase &db) { db.CleanupSearchAggregation(); }},
        {"Database: Cleanup metadata: ", [](TFileDatabase &db) { db.CleanupMetadataValues(); }},
        {"Database: Cleanup ancestors: ", [](TFileDatabase &db) { db.CleanupAncestors(); }},
        {"Database: Cleanup keywords: ", [](TFileDatabase &db) { db.CleanupKeywords(fs::path()); }},
    };
    // Never opened: a cleanup on it must neither throw nor log.
    TPtr<TFileDatabase> closed(new TFileDatabase(KDbOptionMayCreate));
    for (const auto &[line, cleanup] : cases) {
        // A new capture in each pass keeps the line count at exactly the one line of this cleanup.
        zorvant::testing::LogCapture log;
        cleanup(*mDatabase);
        const std::vector<std::string> lines = log.lineList();
        ASSERT_EQ(lines.size(), 1u) << line << log.lines();
        const std::string prefix = "uncond-default|2|" + line;
        ASSERT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
        const std::string rest = lines[0].substr(prefix.size());
        // The time varies, so only its form is checked. The shortest valid text is one digit and "
        // ms", four characters, and this assertion also keeps the substr below from starting
        // before the string.
        ASSERT_GE(rest.size(), 4u) << lines[0];
        EXPECT_EQ(rest.substr(rest.size() - 3), " ms") << lines[0];
        EXPECT_NE(std::isdigit(static_cast<unsigned char>(rest[0])), 0) << lines[0];

        log.clear();
        EXPECT_NO_THROW(cleanup(*closed)) << line;
        EXPECT_EQ(log.lines(), "") << line;
    }
}

TEST_F(TCleanups, OutdatedScannerVersionsNeedARegisteredReaderThatDiffers) {
    // The lookup answers 4 for one file type and 0, meaning no reader, for the others.
    SSetReaderVersionLookup([](std::int32_t fileType) {
        return fileType == AFileTypes::FileTypeFromTypeId(AFileTypes::MakeTypeId("wav-")) ? 4 : 0;
    });
    TPtr<TFileDatabase> empty(new TFileDatabase(KDbOptionMayCreate));
    empty->OpenInMemory();
    EXPECT_FALSE(empty->HasOutdatedScannerVersions());

    // Only entries below the roots count.
    EXPECT_FALSE(mDatabase->HasOutdatedScannerVersions());
    // Until lib is a library folder its files are below no root, and the answer is false whatever
    // version they hold.
    mDatabase->SetLibraryFolders({{mDatabase->FindFileIdByPath(Mem("lib")), 1, TString(u"Lib")}});
    struct Case {
        const char *what;
        const char *type;
        std::int32_t stored;
        bool outdated;
    };
    const std::vector<Case> cases = {
        {"reader of another version", "wav-", 3, true},
        {"reader of the same version", "wav-", 4, false},
        {"no reader for the type", "aiff", 3, false},
    };
    for (const Case &test : cases) {
        // Both files are changed, since one left with another wav- version would turn the two
        // false cases true. The aiff case stores 3, which differs from 0, yet no reader means not
        // outdated.
        Execute("UPDATE files SET file_type = str2fourcc('" + std::string(test.type) + "'), scanner_version = " +
                std::to_string(test.stored) + " WHERE file_id IN (" + Id(mFirst) + ", " + Id(mSecond) + ")");
        EXPECT_EQ(mDatabase->HasOutdatedScannerVersions(), test.outdated) << test.what;
    }
}

} // namespace
