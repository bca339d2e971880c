/*
 * Tests the files that describe a database schema: their names, the folder they live in, writing
 * one from an open database and matching a database against one. Writing reports failure by
 * throwing, whereas matching answers false and logs the reason, so the tests capture the log
 * around the calls expected to fail. The last test compares a newly made library file with the
 * description kept in the test files and sends its schema through JSON and back.
 */
#include "library/DbSchemaFiles.h"

#include "library/DbSchemaComparison.h"
#include "library/DbSchemaJson.h"
#include "library/TFileDatabase.h"
#include "library_test_support.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = zorvant::filesystem;
using zorvant::testing::LogCapture;

// Here fs is zorvant::filesystem, while the temporary folder hands out std::filesystem paths; the
// schema functions get theirs through this conversion.
fs::path SPath(const std::filesystem::path &path) { return fs::u8path(path.string()); }

// Binary mode keeps line ends and a byte-order mark as they are on disk, so contents can be
// compared byte for byte. A file that cannot be opened reads as empty.
std::string SContent(const std::filesystem::path &path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

// The stream is a temporary and closes at the end of the statement, so the content is on disk
// before the next call reads it.
void SWrite(const std::filesystem::path &path, const std::string &content) {
    std::ofstream(path, std::ios::binary) << content;
}

TPtr<TFileDatabase> SNewDatabase() {
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    database->OpenInMemory();
    return database;
}

TEST(DbSchemaFiles, FileNamesCarryTheVersion) {
    // The number goes in unpadded and keeps its sign: for -1 the first hyphen is the separator and
    // the second the minus.
    const std::pair<std::int32_t, const char16_t *> cases[] = {
        {1218, u"Schema-1218.txt"}, {-1, u"Schema--1.txt"}, {0, u"Schema-0.txt"}, {53, u"Schema-53.txt"}};
    for (const auto &[version, name] : cases)
        EXPECT_EQ(NDbSchema::SSchemaFileName(version).native(), name) << version;
}

TEST(DbSchemaFiles, FolderOnlyInADevelopmentTreeAndMadeWhenMissing) {
    TTempFolder folder;
    {
        // Kept to be put back at the end of the block, as the environment is shared by the whole
        // process. The checks between use EXPECT, which carries on after a failure, so the restore
        // is still reached.
        NAppEnv::TAppEnvRef before = NAppEnv::SGetAppEnv();
        NAppEnv::SSetAppEnv(NAppEnv::TAppEnvRef());
        EXPECT_TRUE(NDbSchema::SSchemaFolder().empty());
        TPtr<NAppEnv::TPcAppEnv> installed(new NAppEnv::TPcAppEnv);
        NAppEnv::SSetAppEnv(NAppEnv::TAppEnvRef(installed.Get()));
        EXPECT_TRUE(NDbSchema::SSchemaFolder().empty());
        NAppEnv::SSetAppEnv(std::move(before));
    }
    {
        const TTestFilesFolder testFiles(folder.File("test files/deeper"));
        EXPECT_EQ(NDbSchema::SSchemaFolder().compare(SPath(folder.File("test files/deeper/DatabaseSchema"))), 0);
        EXPECT_TRUE(std::filesystem::is_directory(folder.File("test files/deeper/DatabaseSchema")));
    }
    // A plain file stands where a folder is needed, so nothing can be created below it. That must
    // throw, not return the empty path, which above means that there is no schema folder at all.
    SWrite(folder.File("blocked"), "");
    const TTestFilesFolder testFiles(folder.File("blocked"));
    LogCapture log;
    EXPECT_THROW(NDbSchema::SSchemaFolder(), TException);
    EXPECT_TRUE(log.contains("failed to create directories ")) << log.lines();
}

TEST(DbSchemaFiles, WrittenFileMatchesItsDatabaseUntilTheSchemaChanges) {
    TTempFolder folder;
    const auto file = folder.File("Schema-1218.txt");
    TPtr<TFileDatabase> database = SNewDatabase();
    NDbSchema::SWriteSchemaFile(*database, SPath(file));
    const std::string content = SContent(file);
    // Six characters: the brace, one newline and four spaces. This pins indented output with a
    // bare line feed and no byte-order mark.
    EXPECT_EQ(content.substr(0, 6), "{\n    ");
    EXPECT_EQ(content, NDbSchema::SToJson(*database->GetConnection()->ReadSchema()).ToStdString());
    EXPECT_TRUE(NDbSchema::SMatchesSchemaFile(*database, SPath(file)));

    // A byte-order mark in front changes nothing.
    SWrite(folder.File("bom.txt"), "\xEF\xBB\xBF" + content);
    EXPECT_TRUE(NDbSchema::SMatchesSchemaFile(*database, SPath(folder.File("bom.txt"))));

    // The file still describes 33 indices while the database now has 34; the log line gives the
    // file's count first.
    database->Execute("CREATE INDEX idx_extra ON files (name)");
    LogCapture log;
    EXPECT_FALSE(NDbSchema::SMatchesSchemaFile(*database, SPath(file)));
    EXPECT_TRUE(log.contains("Database: schema differs from ")) << log.lines();
    EXPECT_TRUE(log.contains(": indices 33 against 34")) << log.lines();
}

TEST(DbSchemaFiles, ACheckThatCannotBeMadeAnswersFalseWithAReason) {
    TTempFolder folder;
    TPtr<TFileDatabase> database = SNewDatabase();
    NDbSchema::SWriteSchemaFile(*database, SPath(folder.File("good.txt")));
    // Three files that can be read but hold no description: text that is no JSON, JSON whose top
    // level is an array, and nothing at all. A missing file fails earlier and gets a different log
    // line.
    SWrite(folder.File("text.txt"), "not a description");
    SWrite(folder.File("array.txt"), R"(["zorvant database schema vr. 1.0"])");
    SWrite(folder.File("empty.txt"), "");
    struct TCase {
        const char *mFile;
        const char *mLine;
    };
    const TCase cases[] = {
        {"missing.txt", "Database: schema check failed: "},
        {"text.txt", "Database: no schema description in "},
        {"array.txt", "Database: no schema description in "},
        {"empty.txt", "Database: no schema description in "},
    };
    for (const TCase &test : cases) {
        // A new capture per file, so a line logged for the previous one cannot satisfy this check.
        LogCapture log;
        EXPECT_FALSE(NDbSchema::SMatchesSchemaFile(*database, SPath(folder.File(test.mFile)))) << test.mFile;
        EXPECT_TRUE(log.contains(test.mLine)) << test.mFile << log.lines();
    }

    // A closed database has no schema to describe: not an empty one.
    database->Close();
    LogCapture log;
    EXPECT_FALSE(NDbSchema::SMatchesSchemaFile(*database, SPath(folder.File("good.txt"))));
    EXPECT_TRUE(log.contains("Database: schema check failed: ")) << log.lines();
    EXPECT_THROW(NDbSchema::SWriteSchemaFile(*database, SPath(folder.File("closed.txt"))), TException);
    // The failed write must leave nothing behind, not even an empty file.
    EXPECT_FALSE(std::filesystem::exists(folder.File("closed.txt")));
}

TEST(DbSchemaFiles, WriteFailuresPassOn) {
    TTempFolder folder;
    TPtr<TFileDatabase> database = SNewDatabase();
    // The writer does not create missing parent folders; only the fact that it throws is checked,
    // not the type.
    EXPECT_ANY_THROW(NDbSchema::SWriteSchemaFile(*database, SPath(folder.File("no such folder/Schema.txt"))));
}

// The golden description in the test files, written once from a new file and reviewed by hand.
TEST(DbSchemaFiles, NewFileMatchesTheDescriptionInTheTestFiles) {
    TTempFolder folder;
    {
        // Only this first opening may create the file. The block drops the object before the same
        // file is opened again without that option.
        TPtr<TFileDatabase> made(new TFileDatabase(KDbOptionMayCreate | KDbOptionWalJournal));
        made->OpenAndMarkOpen(folder.FileU16("lib.db"), {});
    }
    const TTestFilesFolder testFiles;
    // The name follows kLatestVersion, so raising the version needs a description under the new
    // name in the test files.
    const fs::path golden = NDbSchema::SSchemaFolder() / NDbSchema::SSchemaFileName(TFileDatabase::kLatestVersion);
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionWalJournal));
    database->OpenAndMarkOpen(folder.FileU16("lib.db"), {});
    LogCapture log;
    EXPECT_TRUE(NDbSchema::SMatchesSchemaFile(*database, golden)) << log.lines();

    // What the file's schema says survives writing and reading back, SQL texts and order included.
    const TPtr<NDbSchema::TSchema> described = database->GetConnection()->ReadSchema();
    const TPtr<NDbSchema::TSchema> read = NDbSchema::SFromJson(NDbSchema::SToJson(*described));
    ASSERT_TRUE(read);
    EXPECT_TRUE(NDbSchema::SSameSchema(*described, *read));
    // SSameSchema ignores order and SQL texts, so only comparing the JSON shows that these
    // survived too.
    EXPECT_EQ(NDbSchema::SToJson(*read), NDbSchema::SToJson(*described));
    // The 16 tables of the schema script and the version table.
    EXPECT_EQ(described->mTables.size(), 17u);
    // The same count appears in the log text expected after idx_extra is added; a new index in the
    // schema changes both.
    EXPECT_EQ(described->mIndices.size(), 33u);
}

} // namespace
