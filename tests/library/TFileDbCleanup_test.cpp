/*
 * Runs the garbage collection of the file database against small libraries and reads the outcome
 * from flags, row counts, log lines and usage events. Collection has two stages that must come in
 * this order: a mark sets bits 8 and 128 on files outside the used places, then sweeps delete the
 * marked rows in batches, children before their folders. Tests therefore register a used place,
 * add files, mark, and then sweep or inspect. A separate path marks built-in content roots as
 * inherited and removes those the running host does not ship. Log capture, the usage writer and
 * the application environment are shared by the whole process, so tests put them in place just
 * around the calls they observe.
 */
#include "library/TFileDbCleanup.h"

#include "appenv/TPcAppEnv.h"
#include "library/LibraryFixedNames.h"
#include "record_test_support.h"
#include "streams/AUsageDataWriter.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

constexpr ol::MetadataKeyId kBuiltin = ol::keyId("FoBt");
constexpr ol::MetadataKeyId kInherited = ol::keyId("FoIC");

// Keeps usage lines in memory in place of writing them out, so a test can match their exact text.
struct TUsageLines : AUsageDataWriter {
    TUsageLines() : AUsageDataWriter(nullptr) {}
    void WriteLine(const std::string &text) override { mLines.push_back(text); }
    std::vector<std::string> mLines;
};

// Shared helpers that build library rows and return their file ids. Each creation expects an id
// above 0, so a failed insert is reported with its name at once and not as a puzzling mismatch
// later.
class TCleanupTest : public TRecordsTest {
protected:
    TFileDbCleanup &Cleanup() { return mDatabase->GetCleanupComponent(); }

    std::int32_t Folder(const std::string &name) {
        const std::int32_t id =
            mDatabase->FindOrCreateFolders(TLibraryLocation::FromFolderPath(Mem(name)), std::nullopt).mFileId;
        EXPECT_GT(id, 0) << name;
        return id;
    }
    // A file entry with a genre value, so that it has a metadata row.
    std::int32_t File(const std::string &name) {
        ol::Metadata metadata;
        metadata.mFileType = AFileTypes::MakeTypeId("wav-");
        metadata.addStringValue(ol::keyId("genr"), "Techno");
        const std::int32_t id = mDatabase->AddOrUpdateFile(Mem(name), metadata);
        EXPECT_GT(id, 0) << name;
        return id;
    }
    // A root folder of content, present on disk, with its integer flags ("builtin-content" 'FoBt',
    // "inherited-builtin-content" 'FoIC') and pack id.
    std::int32_t ContentRoot(const std::string &name, const std::vector<ol::MetadataKeyId> &flagKeys,
                             const std::string &packId = {}) {
        // The folder has to exist on disk as well as in the database, because the mark gives no
        // protection to a content root whose folder is gone.
        MakeFolder(name);
        ol::Metadata metadata;
        metadata.mFileType = AFileTypes::MakeTypeId("fldr");
        for (const ol::MetadataKeyId key : flagKeys)
            metadata.addIntValue(key, 1);
        if (!packId.empty())
            metadata.addStringValue(ol::keyId("PaId"), packId);
        const std::int32_t id = mDatabase->AddOrUpdateFile(Mem(name), metadata);
        EXPECT_GT(id, 0) << name;
        return id;
    }
    // Registers the folder as a used place; what lies below it, and the folders above it, then
    // escape the mark.
    void UsedPlace(std::int32_t id) { mDatabase->InsertLibraryFolder({id, 1, TString("place")}); }
    // Reduces flags to the two bits a mark deals with: 8 for unused and 128 for outdated. "136"
    // means both are set, "0" neither, and "128" a file that was outdated once but is in use
    // again.
    std::string Marks(std::int32_t id) { return Column("flags & (8 | 128)", id); }
    // Joins the ids with commas, which serves both for an SQL IN list and for comparing two id
    // lists as text, order included.
    std::string Ids(const std::vector<std::int32_t> &ids) {
        std::string text;
        for (std::int32_t id : ids)
            text += (text.empty() ? "" : ",") + Id(id);
        return text;
    }
};

TEST_F(TCleanupTest, MarkFlagsEverythingOutsideTheUsedPlacesAndTheFoldersAboveThem) {
    const std::int32_t used = Folder("Lib/Used");
    UsedPlace(used);
    const std::int32_t inside = File("Lib/Used/a.wav");
    const std::int32_t deep = File("Lib/Used/Sub/b.wav");
    const std::int32_t again = File("Lib/Used/c.wav");
    const std::int32_t outside = File("Old/x.wav");
    bool noParent = false;
    // Walks up from the used folder: its two ancestors are in no used place themselves, yet must
    // stay unmarked, since deleting them would cut off the path to it.
    const std::int32_t lib = mDatabase->GetParentId(used, noParent);
    const std::int32_t top = mDatabase->GetParentId(lib, noParent);
    const std::int32_t old = mDatabase->GetParentId(outside, noParent);
    // Left by an earlier mark, and in a used place again: stays outdated, but is no longer unused.
    Execute("UPDATE files SET flags = flags | 8 | 128 WHERE file_id = " + Id(again));

    Cleanup().MarkUnusedFiles();
    const std::vector<std::pair<std::int32_t, std::string>> expected = {
        {used, "0"}, {inside, "0"}, {deep, "0"}, {lib, "0"}, {top, "0"}, {again, "128"}, {outside, "136"}, {old, "136"},
    };
    for (const auto &[id, marks] : expected)
        EXPECT_EQ(Marks(id), marks) << "file " << id;
}

TEST_F(TCleanupTest, SweepsDeleteMarkedLeavesFirstWithTheirMetadataAndAncestorRows) {
    UsedPlace(Folder("Keep"));
    const std::int32_t gone = Folder("Gone");
    // The files take a genre value so that each has one metadata row, which lets the sweep be
    // checked for leftovers in that table too.
    const std::vector<std::int32_t> children = {File("Gone/a.wav"), File("Gone/b.wav"), File("Gone/c.wav")};
    Cleanup().MarkUnusedFiles();
    ASSERT_EQ(Marks(gone), "136");
    ASSERT_EQ(Count("metadata WHERE file_id IN (" + Ids(children) + ")"), "3");

    // The batch of 1000 would have room for the folder as well, yet the first sweep takes just the
    // 3 files. The folder still has children at that point, so it falls to the second sweep, and
    // the third finds nothing.
    EXPECT_EQ(Cleanup().DeleteUnusedFiles(1000), 3);
    EXPECT_EQ(Count("files WHERE file_id IN (" + Ids(children) + ")"), "0");
    EXPECT_EQ(Count("metadata WHERE file_id IN (" + Ids(children) + ")"), "0");
    EXPECT_EQ(Count("ancestors WHERE file_id IN (" + Ids(children) + ")"), "0");
    EXPECT_EQ(Column("file_id", gone), Id(gone));
    EXPECT_EQ(Cleanup().DeleteUnusedFiles(1000), 1);
    EXPECT_EQ(Column("file_id", gone), "");
    EXPECT_EQ(Cleanup().DeleteUnusedFiles(1000), 0);
}

TEST_F(TCleanupTest, ASweepDeletesAtMostTheBatch) {
    UsedPlace(Folder("Keep"));
    for (const char *name : {"Five/1.wav", "Five/2.wav", "Five/3.wav", "Five/4.wav", "Five/5.wav"})
        File(name);
    Cleanup().MarkUnusedFiles();
    // The count is read and not written as 5 because the folder "Five" is marked along with its
    // files. In SQLite & binds tighter than =, so the condition means (flags & 8) = 8.
    const std::string marked = Count("files WHERE flags & 8 = 8");
    EXPECT_EQ(Cleanup().DeleteUnusedFiles(2), 2);
    EXPECT_EQ(std::stoi(Count("files WHERE flags & 8 = 8")), std::stoi(marked) - 2);
}

TEST_F(TCleanupTest, MarkLogsItsTimeAndReportsTheUsageEvent) {
    TPtr<TUsageLines> usage(new TUsageLines());
    SInstallUsageDataWriter(usage.Get());
    zorvant::testing::LogCapture log;
    Cleanup().MarkUnusedFiles();
    // Taken out before the checks, because a failing ASSERT_EQ leaves the test early and the local
    // writer ends with it.
    SInstallUsageDataWriter(nullptr);

    EXPECT_TRUE(std::regex_search(
        log.lines(), std::regex(R"((^|\n)uncond-default\|2\|DatabaseGC: Marking unused files\. Time: \d+\n)")))
        << log.lines();
    // One mark reports exactly one event; the size is asserted first since the next check reads
    // element 0.
    ASSERT_EQ(usage->mLines.size(), 1u);
    EXPECT_TRUE(std::regex_match(usage->mLines[0], std::regex(R"(gc-db \{"sweep-unused-files":"mark","time":\d+\})")))
        << usage->mLines[0];
}

TEST_F(TCleanupTest, CoreContentRootsAreProtectedUnlessInherited) {
    UsedPlace(Folder("Keep"));
    const std::int32_t builtin = ContentRoot("Core Lib", {kBuiltin});
    // Protected by its pack id alone, without the built-in flag. The next root shows that another
    // pack id does not help, and the one after it that the inherited flag outweighs the built-in
    // one.
    const std::int32_t pack = ContentRoot("Core Pack", {}, SCoreLibraryPackId().ToStdString());
    const std::int32_t otherPack = ContentRoot("Other Pack", {}, "www.zorvant.com/7");
    const std::int32_t inherited = ContentRoot("Old Core", {kBuiltin, kInherited});
    const std::int32_t below = File("Core Lib/k.wav");
    zorvant::testing::LogCapture log;
    Cleanup().MarkUnusedFiles();

    const std::vector<std::pair<std::int32_t, std::string>> expected = {
        {builtin, "0"}, {below, "0"}, {pack, "0"}, {otherPack, "136"}, {inherited, "136"},
    };
    for (const auto &[id, marks] : expected)
        EXPECT_EQ(Marks(id), marks) << "file " << id;
    EXPECT_TRUE(
        log.contains("DatabaseGC: Protect core content folder at \"//<mem>/Core Lib\" from being garbage-collected\n"))
        << log.lines();
    // Two roots are protected, the flagged one and the core pack, with one log line each; the file
    // below "Core Lib" gets none of its own.
    EXPECT_EQ(log.count("DatabaseGC: Protect core content folder at "), 2);
}

TEST_F(TCleanupTest, AProtectedRootMissingOnDiskIsSkipped) {
    UsedPlace(Folder("Keep"));
    const std::int32_t builtin = ContentRoot("Core Lib", {kBuiltin});
    std::error_code error;
    // The error code is not looked at: if the folder were still there, its root would be protected
    // and the "136" below would fail.
    fs::remove(Mem("Core Lib"), error);
    zorvant::testing::LogCapture log;
    Cleanup().MarkUnusedFiles();
    // The built-in flag is still in the metadata, but without a folder on disk the root is marked
    // like any other unused one.
    EXPECT_EQ(Marks(builtin), "136");
    EXPECT_FALSE(log.contains("Protect core content folder"));
}

TEST_F(TCleanupTest, InheritedContentGoesUnlessTheRunningHostShipsIt) {
    const NAppEnv::TAppEnvRef before = NAppEnv::SGetAppEnv();
    TPtr<NAppEnv::TPcAppEnv> environment(new NAppEnv::TPcAppEnv);
    // Points the environment at a development root inside the test folder, so that the
    // "controller-scripts" path below counts as content the running host ships.
    environment->SetDevelopmentRoot(Mem("dev"));
    NAppEnv::SSetAppEnv(NAppEnv::TAppEnvRef(environment.Get()));
    const std::int32_t scripts = ContentRoot("dev/products/oxil/Oxil/AppOxil/Python/controller-scripts", {kBuiltin});
    const std::int32_t old = ContentRoot("Old Builtin", {kBuiltin});
    const std::int32_t oldFile = File("Old Builtin/x.wav");
    const std::int32_t current = ContentRoot("Current", {});
    Cleanup().MarkInheritedBuiltinContent();
    // Both built-in roots are candidates at this stage, the shipped one included; "Current" has no
    // built-in flag and stays out. The clean-up afterwards tells the two apart.
    ASSERT_EQ(Ids(Cleanup().AllInheritedBuiltinContentFolders()), Ids({scripts, old}));

    zorvant::testing::LogCapture log;
    Cleanup().CleanupInheritedBuiltinContent();
    // The earlier environment goes back before the results are checked, as later tests in the
    // process use the same one.
    NAppEnv::SSetAppEnv(NAppEnv::TAppEnvRef(before));

    EXPECT_EQ(Column("file_id", scripts), Id(scripts));
    // No inherited mark is left at all: the old root lost it along with its row, while the shipped
    // root was kept and merely had the mark removed.
    EXPECT_EQ(Count("metadata WHERE key = " + std::to_string(kInherited)), "0");
    EXPECT_EQ(Column("file_id", old), "");
    EXPECT_EQ(Column("file_id", oldFile), "");
    EXPECT_EQ(Column("file_id", current), Id(current));
    EXPECT_EQ(log.count("DatabaseGC: Remove root folder "), 1);
    EXPECT_TRUE(log.contains("DatabaseGC: Remove root folder " + Id(old) + "\n")) << log.lines();
    EXPECT_TRUE(std::regex_search(log.lines(),
                                  std::regex(R"(DatabaseGC: Cleanup of inherited, unusable builtin content: \d+ms\n)")))
        << log.lines();
}

TEST_F(TCleanupTest, StatisticCountsComeInTheirOrder) {
    // n rows in each table, a different n per count.
    const auto fill = [this](const std::string &table, const std::string &row, int n) {
        // The recursive query counts i from 1 up to n and inserts one row for each. With "i, 1000"
        // and n = 3 the rows are (1, 1000), (2, 1000) and (3, 1000).
        Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) +
                ") INSERT INTO " + table + " SELECT " + row + " FROM n");
    };
    // Files are filled twice because they are counted apart by bit 8: one row without it is used,
    // two rows with it are unused.
    fill("files (name, flags)", "'u' || i, 0", 1);
    fill("files (name, flags)", "'m' || i, 8", 2);
    fill("ancestors (file_id, ancestor_id)", "i, 1000", 3);
    fill("metadata (file_id, key, value_id)", "i, 1, i", 4);
    fill("metadata_values (value)", "'v' || i", 5);
    fill("places (file_id, folder_kind)", "i, 1", 6);
    fill("fe_values (file_id, hash)", "i, i", 7);
    fill("keywords (file_id, keyw_id)", "i, 2000", 8);
    fill("devices (dev_identifier)", "'d' || i", 9);
    fill("file_devices (file_id, devices_id)", "i, 3000", 10);

    const TDbStatisticCounts counts = Cleanup().LoadStatisticCounts();
    // Since every count differs, two swapped fields or a query on the wrong table show up at once.
    // The exact numbers also need tables that start out empty.
    EXPECT_EQ((std::vector<std::int32_t>{counts.usedFiles, counts.unusedFiles, counts.ancestors, counts.metadata,
                                         counts.metadataValues, counts.places, counts.featureValues, counts.keywords,
                                         counts.devices, counts.fileDevices}),
              (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(TCleanupTest, AFailedMarkLeavesTheFlagsAsTheyWere) {
    const std::int32_t outside = File("Old/x.wav");
    // Makes the database itself refuse the mark: any update that would leave bit 8 set aborts.
    // Being temporary, the trigger belongs to this connection and is not stored with the library.
    Execute("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF flags ON files WHEN NEW.flags & 8 = 8 BEGIN "
            "SELECT RAISE(ABORT, 'refused'); END");
    // Passes the trigger because it sets 128 and not 8. It gives the row a known state, so a mark
    // that fails halfway is caught whether it adds 8 or drops 128.
    Execute("UPDATE files SET flags = flags | 128 WHERE file_id = " + Id(outside));
    zorvant::testing::LogCapture log;
    EXPECT_THROW(Cleanup().MarkUnusedFiles(), TException);
    EXPECT_EQ(Marks(outside), "128");
    // The timing line belongs to a completed mark, so a mark that throws must not write it.
    EXPECT_FALSE(log.contains("Marking unused files"));
}

} // namespace
