/*
 * Checks the front end as a whole: opening, refusing, upgrading and closing a library database,
 * the interfaces it hands out, its observers, the link to an asynchronous register and the
 * translation of folder properties into metadata. Most methods forward to the open database, so
 * the tests call them once without one, expecting neutral answers, and again after an open.
 * File-based tests first build a library with CreateLibrary, alter it with raw SQL where needed,
 * and then open it with the options under test. Those options decide whether a file may be created
 * or upgraded and whether the statistics trigger and exit clean-ups are set up.
 */
#include "shared/oxil-library/LFileSystem.h"

#include "shared/base/AFileTypes.h"
#include "shared/oxil-library/LibraryFrontEndHooks.h"

#include "front_end_test_support.h"
#include "library/TFileDatabase.h"
#include "library/builtin_devices.h"
#include "library/library_test_support.h"
#include "library/metadata_keys.h"
#include "shared/oxil-library/TLFileSystemDbStatsTrigger.h"
#include "shared/oxil-library/TMetadataReaderRegistry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace ol = zorvant::oxil_library;
namespace fs = zorvant::filesystem;

// With this set an open may create a missing file and upgrade or rebuild an old one. The plain
// journal option alone refuses both.
constexpr std::int32_t kCreate = KDbOptionMayCreate | KDbOptionWalJournal;
// Does not allow creation, so tests that open with it make the file first.
constexpr std::int32_t kCleanups = KDbOptionWalJournal | KDbOptionRunCleanups;

// The temporary front end is released on return, so the raw SQL that tests run on the file
// afterwards does not compete with a connection held here.
void CreateLibrary(const std::u16string &path) {
    TPtr<LFileSystem> maker(new LFileSystem());
    maker->OpenDatabase(path, kCreate, 1, 1);
}

// Gives the message of a TException, or an empty string when the open succeeded. Exceptions of
// other types pass through and fail the test.
std::string OpenError(LFileSystem &fileSystem, const std::u16string &path, std::int32_t options) {
    try {
        fileSystem.OpenDatabase(path, options, 1, 1);
    } catch (const TException &exception) {
        return exception.GetMessageUtf8();
    }
    return "";
}

// Every answer the plug-in interface gives without a usable database.
void ExpectEmptyPluginAnswers(IFileSystemPlugins &plugins) {
    const TFindModuleResult found = plugins.FindOrAddModule(fs::path(u"/p/a.so"), 2, 1, TString("d"), "f", {});
    EXPECT_EQ(found.mModuleId, 0);
    EXPECT_FALSE(found.mFound);
    EXPECT_EQ(found.mScanState, 0);
    EXPECT_TRUE(plugins.LoadModulePlugins(1, "f", false).empty());
    EXPECT_EQ(plugins.AddPluginCandidate(1, TString("x")), 0);
    EXPECT_TRUE(plugins.ModulesInDomain(2, 1, TString("d")).empty());
    EXPECT_TRUE(plugins.SelectPlugins(0, 1, false).empty());
    EXPECT_TRUE(plugins.DeviceIdsByGlob(1, TString("*")).empty());
    EXPECT_FALSE(plugins.ResetScannerVersionForPreliminaryDeviceIds(16));
    EXPECT_NO_THROW(plugins.SetModuleScanStateOk(1));
    EXPECT_NO_THROW(plugins.MarkUnfinishedScansFailed(1));
}

// Covers both having no database and holding one that is not usable. The stored path is left out
// because it differs: a failed open empties it, marking as corrupted keeps it.
void ExpectNoDatabase(LFileSystem &fileSystem) {
    EXPECT_FALSE(fileSystem.IsDatabaseOpen());
    EXPECT_EQ(fileSystem.GetOpenDatabase(), nullptr);
    EXPECT_FALSE(fileSystem.GetDatabase());
    // The answer is -1 and not 0, so that no database cannot be taken for one with version 0.
    EXPECT_EQ(fileSystem.DatabaseVersion(), -1);
    EXPECT_EQ(fileSystem.CountRootAncestors(1), 0);
    EXPECT_FALSE(fileSystem.CheckForRescanOnStart());
    EXPECT_NO_THROW(fileSystem.Analyze());
    ExpectEmptyPluginAnswers(*fileSystem.GetPluginsInterface());
}

class TRecordingObserver : public TFileSystemObserver {
public:
    explicit TRecordingObserver(std::vector<std::string> *log) : mLog(log) {}
    void OnFileRemoved(const TFileRemovedNotice &notice) override {
        // The suffix makes the folder flag of the notice visible in the log text.
        mLog->push_back("removed " + std::to_string(notice.mFileId) + " " + notice.mPath.ToStdString() +
                        (notice.mIsFolder ? " folder" : ""));
    }
    void OnFlush() override { mLog->push_back("flush"); }
    void OnVolumeEvent1(const TVolumeEvent &event) override {
        mLog->push_back("volume1 " + event.mVolumePath.ToStdString());
    }

private:
    std::vector<std::string> *mLog;
};

TEST(LFileSystem, InstanceIsMadeOnceAndReturnedAgain) {
    LFileSystem *first = LFileSystem::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LFileSystem::Instance(), first);
    // The instance holds a reference to itself through its keeper, so it does not vanish when a
    // caller takes and drops one.
    EXPECT_GE(first->GetReferenceCount(), 1);
}

// The scanner's open: a missing file is not created, and a failed open leaves no database behind,
// even when one was open before.
TEST(LFileSystem, ScannerOpenOfAMissingFileThrowsAndLeavesNoDatabase) {
    TTempFolder folder;
    CreateLibrary(folder.FileU16("lib.db"));
    // This is the shared instance, so what the test leaves behind is seen by others; the failed
    // open at the end leaves it without a database.
    LFileSystem &fileSystem = *LFileSystem::Instance();
    fileSystem.OpenDatabase(folder.FileU16("lib.db"), KDbOptionWalJournal, 1, 1);
    ASSERT_TRUE(fileSystem.IsDatabaseOpen());

    // The earlier database is given up even though the new open fails. A caller that catches the
    // exception must not count on still having the old library.
    EXPECT_EQ(OpenError(fileSystem, folder.FileU16("missing.db"), KDbOptionWalJournal), "No Database file found");
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing.db")));
    ExpectNoDatabase(fileSystem);
    EXPECT_TRUE(fileSystem.GetDatabasePath().empty());
}

// Version 1218 on platform 1 is what this build accepts. An older file, a newer one and one of
// another platform are refused with the same message, and the row read back shows that nothing was
// upgraded or rewritten on the way.
TEST(LFileSystem, ScannerOpenRefusesOtherVersionsAndPlatformsWithoutChangingThem) {
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"UPDATE version SET version = 1217", "1217|1"},
        {"UPDATE version SET version = 1300", "1300|1"},
        {"UPDATE version SET platform = 2", "1218|2"},
    };
    for (const auto &[tamper, row] : cases) {
        SCOPED_TRACE(tamper);
        TTempFolder folder;
        CreateLibrary(folder.FileU16("lib.db"));
        // Done on the closed file, since a front end has no call that would write such a version.
        SRawExecute(folder.File("lib.db"), tamper);
        TPtr<LFileSystem> fileSystem(new LFileSystem());
        EXPECT_EQ(OpenError(*fileSystem, folder.FileU16("lib.db"), KDbOptionWalJournal), "Database is not usable");
        ExpectNoDatabase(*fileSystem);
        EXPECT_EQ(SRawQuery(folder.File("lib.db"), "SELECT version || '|' || platform FROM version"), row);
    }
}

// A new file starts at the current version and needs no rescan. The old one ends at the same
// version, but its content was lost in the rebuild, so the library has to be scanned again.
TEST(LFileSystem, OpenWithCreateBringsEveryFileToTheCurrentVersion) {
    TTempFolder folder;
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    fileSystem->OpenDatabase(folder.FileU16("new.db"), kCreate, 1, 1);
    EXPECT_EQ(fileSystem->DatabaseVersion(), 1218);
    EXPECT_FALSE(fileSystem->CheckForRescanOnStart());
    EXPECT_EQ(fileSystem->GetDatabasePath(), folder.FileU16("new.db"));

    // A file whose tables do not fit its older version (the current schema labelled 1210) fails its
    // upgrade and is rebuilt, and the library asks for a rescan.
    CreateLibrary(folder.FileU16("old.db"));
    SRawExecute(folder.File("old.db"), "UPDATE version SET version = 1210");
    // The same front end opens a second file over the first, so version and rescan state must come
    // from the latest open.
    fileSystem->OpenDatabase(folder.FileU16("old.db"), kCreate, 1, 1);
    EXPECT_TRUE(fileSystem->IsDatabaseOpen());
    EXPECT_EQ(fileSystem->DatabaseVersion(), 1218);
    EXPECT_EQ(SQueryText(*fileSystem, "SELECT version FROM version"), "1218");
    EXPECT_TRUE(fileSystem->CheckForRescanOnStart());
    EXPECT_TRUE(fileSystem->GetOpenDatabase()->IsOpen());
}

TEST(LFileSystem, UpgradedFileMarksTheCoreLibraryContent) {
    // Has to come before the open, because the upgrade that marks the content runs inside
    // OpenDatabase.
    SInstallLibraryFrontEndHooks();
    TTempFolder folder;
    CreateLibrary(folder.FileU16("lib.db"));
    // 5 is in a pack of the core library, 6 says it is built-in content, 7 is in another pack.
    SRawExecute(folder.File("lib.db"),
                "UPDATE version SET version = 1217;"
                "INSERT INTO metadata_values (id, value) VALUES (1, 'www.zorvant.com/0'), (2, 'other/0');"
                "INSERT INTO metadata VALUES (5, " +
                    std::to_string(AFileTypes::MakeTypeId("PaId")) + ", 1), (6, " +
                    std::to_string(AFileTypes::MakeTypeId("FoBt")) + ", 1), (7, " +
                    std::to_string(AFileTypes::MakeTypeId("PaId")) + ", 2);");
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    fileSystem->OpenDatabase(folder.FileU16("lib.db"), kCreate, 1, 1);
    EXPECT_EQ(SQueryText(*fileSystem, "SELECT version FROM version"), "1218");
    EXPECT_EQ(SQueryText(*fileSystem, "SELECT group_concat(file_id) FROM (SELECT file_id FROM metadata WHERE key = "
                                      "metadatakeyid('inherited-builtin-content') AND value_id = 1 ORDER BY file_id)"),
              "5,6");
    // Three rows were inserted and two marks added, for 5 and 6, which makes 5. File 7 gets none.
    EXPECT_EQ(SQueryText(*fileSystem, "SELECT count(*) FROM metadata"), "5");
    // This upgrade works in place and keeps the rows, so unlike the rebuilt file above it asks for
    // no rescan.
    EXPECT_FALSE(fileSystem->CheckForRescanOnStart());
}

// The in-memory open does not take options, so it sets up no statistics trigger, and the list of
// observers stays empty.
TEST(LFileSystem, InMemoryDatabaseIsCurrentAndHasNoTrigger) {
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    fileSystem->OpenInMemoryDatabase();
    EXPECT_TRUE(fileSystem->IsDatabaseOpen());
    EXPECT_TRUE(fileSystem->GetOpenDatabase()->IsOpen());
    EXPECT_EQ(fileSystem->DatabaseVersion(), 1218);
    EXPECT_TRUE(fileSystem->GetDatabase());
    EXPECT_EQ(fileSystem->GetStatsTrigger(), nullptr);
    EXPECT_EQ(fileSystem->GetNotifications()->EntryCount(), 0);
}

TEST(LFileSystem, ADatabaseMarkedCorruptedIsHeldButNotUsable) {
    TTempFolder folder;
    CreateLibrary(folder.FileU16("lib.db"));
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    fileSystem->OpenDatabase(folder.FileU16("lib.db"), kCleanups, 1, 1);
    // A device row without a plug-in that uses it: the exit clean-up would remove it, so its
    // survival shows that the clean-up was skipped.
    fileSystem->GetOpenDatabase()->Execute("INSERT INTO devices (dev_identifier) VALUES ('device:vst3:instr:a')");

    EXPECT_FALSE(fileSystem->IsDatabaseConnectionLost());
    // From here on the front end answers as if nothing were open but still knows the path. Marking
    // a second time must be harmless, because several failing calls may report the same damage.
    fileSystem->MarkDatabaseCorrupted();
    ExpectNoDatabase(*fileSystem);
    EXPECT_EQ(fileSystem->GetDatabasePath(), folder.FileU16("lib.db"));
    EXPECT_NO_THROW(fileSystem->MarkDatabaseCorrupted());
    // The file itself is sound: the connection is lost, and no marker is written.
    EXPECT_TRUE(fileSystem->IsDatabaseConnectionLost());

    // The exit step leaves the file alone: the orphaned device row stays.
    EXPECT_NO_THROW(fileSystem->PrepareExit());
    // Read straight from the file, because the front end no longer hands out its database.
    EXPECT_EQ(SRawQuery(folder.File("lib.db"), "SELECT count(*) FROM devices"), "1");
    EXPECT_FALSE(std::filesystem::exists(folder.File("lib.db-corrupted.txt")));
}

// Only the clean-up option sets up the statistics trigger and the clean-ups of the exit step.
TEST(LFileSystem, CleanupOptionRegistersTheTriggerAndTheExitStepCleansUp) {
    struct Case {
        std::int32_t options;
        bool trigger;
        const char *devicesAfterExit;
    };
    const Case cases[] = {
        {KDbOptionWalJournal, false, "1"},
        {kCleanups, true, "0"},
        {kCleanups | KDbOptionMayCreate, true, "0"},
    };
    // Run once per option set on a fresh library, so that a clean-up in one run cannot hide its
    // absence in the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        TTempFolder folder;
        CreateLibrary(folder.FileU16("lib.db"));
        TPtr<LFileSystem> fileSystem(new LFileSystem());
        // The last two numbers configure the trigger: 1000 is its trigger value and 10 is a
        // percentage, which it reports as the factor 0.1.
        fileSystem->OpenDatabase(folder.FileU16("lib.db"), c.options, 1000, 10);
        // Plants one unused row in each of three tables. Dropping sqlite_stat1, the table SQLite's
        // ANALYZE writes, means that its presence later proves that statistics were gathered
        // during this run.
        fileSystem->GetOpenDatabase()->Execute(
            "INSERT INTO devices (dev_identifier) VALUES ('device:vst3:instr:a'); DROP TABLE IF EXISTS sqlite_stat1;"
            "INSERT INTO metadata_values (value) VALUES ('unused'); INSERT INTO search_aggregation (sys) VALUES "
            "('unused')");
        TLFileSystemDbStatsTrigger *trigger = fileSystem->GetStatsTrigger();
        ASSERT_EQ(trigger != nullptr, c.trigger);
        if (trigger) {
            EXPECT_EQ(trigger->GetTriggerValue(), 1000);
            EXPECT_EQ(trigger->GetStaleFactor(), 0.1f);
            EXPECT_EQ(trigger->GetFileDatabase(), fileSystem->GetOpenDatabase());
            EXPECT_EQ(fileSystem->GetNotifications()->EntryCount(), 1);
            // A removal and a metadata change count one each, so the trigger stands at 2, far
            // below the 1000 it was set up with.
            fileSystem->NotifyObservers(7, TString("/m/a.wav"), false, false);
            fileSystem->GetNotifications()->NotifyChange(7, 0, false);
            EXPECT_EQ(trigger->GetChangeCount(), 2);
        }

        // The trigger and its observer entry are gone after this step, but the database stays
        // open, so the results can be read through the same front end.
        fileSystem->PrepareExit();
        EXPECT_EQ(fileSystem->GetStatsTrigger(), nullptr);
        EXPECT_EQ(fileSystem->GetNotifications()->EntryCount(), 0);
        EXPECT_TRUE(fileSystem->IsDatabaseOpen());
        EXPECT_EQ(SQueryText(*fileSystem, "SELECT count(*) FROM devices"), c.devicesAfterExit);
        // The string values and search rows no entry uses go with the devices.
        EXPECT_EQ(SQueryText(*fileSystem, "SELECT count(*) FROM metadata_values WHERE value = 'unused'"),
                  c.devicesAfterExit);
        EXPECT_EQ(SQueryText(*fileSystem, "SELECT count(*) FROM search_aggregation"), c.devicesAfterExit);
        EXPECT_EQ(SQueryText(*fileSystem, "SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"),
                  c.trigger ? "1" : "0");
    }
}

// A new open with the option replaces the trigger, and the old one's observer drops out; an open
// without the option keeps the trigger it finds.
TEST(LFileSystem, ReopeningReplacesOrKeepsTheTrigger) {
    TTempFolder folder;
    CreateLibrary(folder.FileU16("lib.db"));
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    fileSystem->OpenDatabase(folder.FileU16("lib.db"), kCleanups, 5, 10);
    // A weak pointer does not keep the old trigger alive, so it turns empty as soon as the front
    // end has let go of it.
    TWeakPtr<TLFileSystemDbStatsTrigger> first(fileSystem->GetStatsTrigger());
    fileSystem->OpenDatabase(folder.FileU16("lib.db"), kCleanups, 6, 20);
    EXPECT_FALSE(first);
    ASSERT_NE(fileSystem->GetStatsTrigger(), nullptr);
    EXPECT_EQ(fileSystem->GetStatsTrigger()->GetTriggerValue(), 6);
    EXPECT_EQ(fileSystem->GetStatsTrigger()->GetStaleFactor(), 0.2f);
    // One change must be counted once. If the replaced trigger's observer were still wired to the
    // new one, the count would be off.
    fileSystem->GetNotifications()->NotifyUpdated(1, false);
    EXPECT_EQ(fileSystem->GetStatsTrigger()->GetChangeCount(), 1);
    // Removing nothing serves as a way to read the count: one observer is left, that of the
    // current trigger.
    EXPECT_EQ(fileSystem->GetNotifications()->RemoveObserver(nullptr), 1);

    TLFileSystemDbStatsTrigger *kept = fileSystem->GetStatsTrigger();
    // The options and numbers of this open differ, yet the same object must come back, so the
    // settings 6 and 20 live on.
    fileSystem->OpenDatabase(folder.FileU16("lib.db"), KDbOptionWalJournal, 1, 1);
    EXPECT_EQ(fileSystem->GetStatsTrigger(), kept);
}

// A caller may hold just an interface pair and drop its pointer to the front end. The owner inside
// the pair keeps the object alive until the last pair is cleared.
TEST(LFileSystem, InterfacePairsKeepTheFrontEndAlive) {
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    LFileSystem *object = fileSystem.Get();
    TWeakPtr<TForgetable> alive(object);
    TInterfacePair<IFileSystemPlugins> plugins = fileSystem->GetPluginsInterface();
    TInterfacePair<IFileSystemUpdate> update = fileSystem->GetUpdateInterface2();
    TInterfacePair<IFolderProperties> folders = fileSystem->GetFolderPropertiesInterface2();
    // The object has several interface bases, each at its own address inside it, so the comparison
    // needs the cast to the matching base.
    EXPECT_EQ(plugins.Get(), static_cast<IFileSystemPlugins *>(object));
    EXPECT_EQ(update.Get(), static_cast<IFileSystemUpdate *>(object));
    EXPECT_EQ(fileSystem->GetUpdateInterface().Get(), update.Get());
    EXPECT_EQ(folders.Get(), static_cast<IFolderProperties *>(object));
    EXPECT_EQ(fileSystem->GetFolderPropertiesInterface().Get(), folders.Get());
    // The pairs made in these comparisons are temporaries and are gone at the end of their
    // statement, so three named pairs are left as owners.
    EXPECT_EQ(fileSystem->GetLibraryInterface().Get(), static_cast<NFileSystemLibrary::ILibrary *>(object));
    EXPECT_EQ(fileSystem->GetVisibilityInterface().Get(), static_cast<IFileSystemVisibility *>(object));
    EXPECT_EQ(fileSystem->GetRescanInterface().Get(), static_cast<IFileSystemRescan *>(object));
    EXPECT_EQ(fileSystem->GetImportExportInterface().Get(), static_cast<IFileSystemImportExport *>(object));
    EXPECT_EQ(plugins.mOwner.Get(), static_cast<TForgetable *>(object));

    // Drops the test's own pointer. The plug-in interface must still answer, now held up by the
    // pairs alone.
    fileSystem = nullptr;
    EXPECT_TRUE(alive);
    ExpectEmptyPluginAnswers(*plugins);
    plugins = {};
    update = {};
    EXPECT_TRUE(alive);
    // The last owner goes here, and the weak pointer turns empty. One more reference taken and not
    // returned would show as a leak at this point.
    folders = {};
    EXPECT_FALSE(alive);
}

// The pair is fetched before the open and used after it, so the interface has to look up the
// database at each call and not remember the one it had when handed out.
TEST(LFileSystem, PluginInterfaceForwardsToTheOpenDatabase) {
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    TInterfacePair<IFileSystemPlugins> plugins = fileSystem->GetPluginsInterface();
    ExpectEmptyPluginAnswers(*plugins);

    fileSystem->OpenInMemoryDatabase();
    const TFindModuleResult added =
        plugins->FindOrAddModule(fs::path(u"/plugins/Synth.so"), kPluginFormatVst2, kProcessorMaskNative,
                                 TString("vst2"), "fingerprint", fs::path(u"Synth.so"));
    EXPECT_FALSE(added.mFound);
    EXPECT_GT(added.mModuleId, 0);
    // The same path and fingerprint find the module again: the found flag turns true, the id stays
    // and the table still has one row.
    const TFindModuleResult found =
        plugins->FindOrAddModule(fs::path(u"/plugins/Synth.so"), kPluginFormatVst2, kProcessorMaskNative,
                                 TString("vst2"), "fingerprint", fs::path(u"Synth.so"));
    EXPECT_TRUE(found.mFound);
    EXPECT_EQ(found.mModuleId, added.mModuleId);
    EXPECT_EQ(SQueryText(*fileSystem, "SELECT count(*) FROM plugin_modules"), "1");
}

// The lookups answer 0 without a database, and the same 0 for an unknown id, an unknown or empty
// path and the parent of the root. A 0 therefore does not say which of these applied.
TEST(LFileSystem, FileRecordLookupsForwardToTheOpenDatabase) {
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    EXPECT_EQ(fileSystem->FindFileIdByPath(fs::path(u"/zrv-none/a/x.wav")), 0);
    EXPECT_EQ(fileSystem->GetParentId(1), 0);
    EXPECT_NO_THROW(fileSystem->IncrementFeValuesUpdateCount());

    fileSystem->OpenInMemoryDatabase();
    TFileDatabase &database = *fileSystem->GetOpenDatabase();
    TFileDatabase::TFileNameResourceIdentityStrategy strategy(&database);
    // Adding the file also creates the rows of the folders above it, which is why the folder and
    // the root can be looked up right after.
    const std::int32_t file = database.AddOrUpdateResource(
        TLibraryLocation::FromPath(fs::path(u"/zrv-none/a/x.wav"), 0), std::nullopt, strategy);
    ASSERT_GT(file, 0);
    const std::int32_t folder = fileSystem->FindFileIdByPath(fs::path(u"/zrv-none/a"));
    const std::int32_t root = fileSystem->FindFileIdByPath(fs::path(u"/"));
    EXPECT_EQ(fileSystem->FindFileIdByPath(fs::path(u"/zrv-none/a/x.wav")), file);
    EXPECT_EQ(fileSystem->FindFileIdByPath(fs::path(u"/zrv-none/b/x.wav")), 0);
    EXPECT_EQ(fileSystem->FindFileIdByPath(fs::path()), 0);
    EXPECT_EQ(fileSystem->GetParentId(file), folder);
    EXPECT_EQ(fileSystem->GetParentId(root), 0);
    EXPECT_EQ(fileSystem->GetParentId(9999), 0);

    // Two calls on a new database leave the value 1, so the count runs one behind the calls. The
    // call made before the open left no trace.
    fileSystem->IncrementFeValuesUpdateCount();
    fileSystem->IncrementFeValuesUpdateCount();
    EXPECT_EQ(SQueryText(*fileSystem, "SELECT value FROM fe_values_record WHERE key = 'update_count'"), "1");
}

TEST(LFileSystem, FileRecordReadsForwardToTheOpenDatabase) {
    SInstallLibraryFrontEndHooks();
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    TTempFolder folder;
    std::filesystem::create_directories(folder.File("a"));
    std::ofstream(folder.File("a/x.wav")) << "RIFF";
    const fs::path file(folder.FileU16("a/x.wav"));
    // The neutral answers differ by return type: no metadata at all, a record id of 0, an empty
    // file or an empty list.
    EXPECT_EQ(fileSystem->ReadMetadata(1), std::nullopt);
    EXPECT_EQ(fileSystem->ReadFileRecordByPath(file).second, 0);
    EXPECT_TRUE(fileSystem->GetFile(1, false).IsEmpty());
    EXPECT_TRUE(fileSystem->GetFileByPath(file).IsEmpty());
    EXPECT_TRUE(fileSystem->GetPlaceAncestors(1).empty());

    fileSystem->OpenInMemoryDatabase();
    TFileDatabase &database = *fileSystem->GetOpenDatabase();
    TFileDatabase::TFileNameResourceIdentityStrategy strategy(&database);
    const std::int32_t id = database.AddOrUpdateResource(TLibraryLocation::FromPath(file, 0), std::nullopt, strategy);
    const std::int32_t place = fileSystem->FindFileIdByPath(fs::path(folder.FileU16("a")));
    ASSERT_GT(id, 0);
    // The statements depend on their order: last_insert_rowid() must still be the id of 'Dark'
    // when the metadata row is written.
    const std::string rows = "INSERT INTO metadata_values (value) VALUES ('Dark');"
                             "INSERT INTO metadata (file_id, key, value_id) VALUES (" +
                             std::to_string(id) +
                             ", metadatakeyid('keyword'), last_insert_rowid());"
                             "INSERT INTO places (file_id, folder_kind, level) VALUES (" +
                             std::to_string(place) + ", 1, 0);";
    database.Execute(rows.c_str());

    // The SQL names the key 'keyword' while the code uses "Keyw"; the read succeeds because both
    // lead to the same key id.
    ol::Metadata keywords;
    keywords.addStringValue(ol::keyId("Keyw"), "Dark");
    EXPECT_EQ(fileSystem->ReadMetadata(id), keywords);
    EXPECT_EQ(fileSystem->ReadMetadata(0), std::nullopt);
    const auto [metadata, recordId] = fileSystem->ReadFileRecordByPath(file);
    EXPECT_EQ(recordId, id);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->stringValues(ol::keyId("Keyw")), keywords.stringValues(ol::keyId("Keyw")));
    EXPECT_EQ(fileSystem->ReadFileRecordByPath(fs::path(folder.FileU16("a/y.wav"))).second, 0);
    EXPECT_EQ(fileSystem->GetFile(id, true).mPath, file);
    EXPECT_EQ(fileSystem->GetFileByPath(file).mPath, file);
    EXPECT_TRUE(fileSystem->GetFileByPath(fs::path(folder.FileU16("b/x.wav"))).IsEmpty());
    // The folder was made a place by the SQL above, so it appears among the ancestors. The folders
    // above it have rows too but are not places and are left out.
    EXPECT_EQ(fileSystem->GetPlaceAncestors(id), std::vector<std::int32_t>{place});
}

// File 5 lies below places 1 and 2, of which just place 1 has level 0, so the count is 1. File 6
// lies below place 2 alone and gives 0, as does an unknown file.
TEST(LFileSystem, CountRootAncestorsCountsTheLibraryRootsAboveAFile) {
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    fileSystem->OpenInMemoryDatabase();
    // Place 1 is a root (level 0), place 2 is not.
    fileSystem->GetOpenDatabase()->Execute(
        "INSERT INTO places (file_id, folder_kind, level) VALUES (1, 0, 0), (2, 0, 1);"
        "INSERT INTO ancestors VALUES (5, 1), (5, 2), (6, 2);");
    EXPECT_EQ(fileSystem->CountRootAncestors(5), 1);
    EXPECT_EQ(fileSystem->CountRootAncestors(6), 0);
    EXPECT_EQ(fileSystem->CountRootAncestors(99), 0);
    // Again after a reopen, which empties the statement registry.
    fileSystem->OpenInMemoryDatabase();
    // The new in-memory database is empty, so 0 is right. A statement kept from the old connection
    // would fail or still answer 1.
    EXPECT_EQ(fileSystem->CountRootAncestors(5), 0);
}

TEST(LFileSystem, ObserversHearRemovalsFlushesAndVolumeEvents) {
    std::vector<std::string> log;
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    TPtr<TRecordingObserver> observer(new TRecordingObserver(&log));
    fileSystem->AddObserver(observer.Get());
    // Goes through the front end's own call, so the log shows that id, path and folder flag reach
    // an observer unchanged.
    fileSystem->NotifyObservers(3, TString("/m/Drums"), true, false);
    fileSystem->FlushObservers();

    // Stands in for the system's source of volume events. It keeps the observer it is given, so
    // the test can send an event by hand, and returns a registration the test can recognise.
    struct TSource : TForgetable, IOsVolumeChangesSource {
        TPtr<TForgetable> RegisterObserver(const TInterfacePair<IOsVolumeChangesObserver> &pair) override {
            mObserver = pair;
            return mRegistration;
        }
        TInterfacePair<IOsVolumeChangesObserver> mObserver;
        TPtr<TForgetable> mRegistration{new TForgetable()};
    };
    TPtr<TSource> source(new TSource());
    EXPECT_EQ(fileSystem->SetVolumeChangesSource({source.Get(), source.Get()}), source->mRegistration);
    ASSERT_TRUE(source->mObserver);
    // The source is given the notification object and not the front end, so an event reaches the
    // observers without passing through the front end.
    EXPECT_EQ(source->mObserver.mOwner.Get(), static_cast<TForgetable *>(fileSystem->GetNotifications()));
    source->mObserver->OnVolumeEvent1(TString("/media/usb"));
    // An empty pair unlinks the source, and there is no new registration to return.
    EXPECT_EQ(fileSystem->SetVolumeChangesSource({}), nullptr);

    fileSystem->RemoveObserver(observer.Get());
    // Sent after the observer was removed; the expected log ends with the volume event, so this
    // removal was not delivered.
    fileSystem->NotifyObservers(4, TString("/m/x.wav"), false, true);
    EXPECT_EQ(log, (std::vector<std::string>{"removed 3 /m/Drums folder", "flush", "volume1 /media/usb"}));
}

class TRecordingRegister : public TForgetable, public TAsyncFileRegisterStub {
public:
    void AddOrUpdateFile(const fs::path &path, const ol::MetadataChanges &changes) override {
        // The suffix appears when a file type was set, which shows that the changes arrived and
        // not just the path.
        mCalls.push_back(TString(path.native()).ToStdString() + (changes.mFileType ? " typed" : ""));
    }
    std::vector<std::string> mCalls;
};

// Not a framework object, so it cannot be linked weakly.
class TPlainRegister : public TAsyncFileRegisterStub {
public:
    void AddOrUpdateFile(const fs::path &, const ol::MetadataChanges &) override { ++mCalls; }
    int mCalls = 0;
};

TEST(LFileSystem, SavedDocumentsGoToTheLinkedRegisterWhileItLives) {
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    ol::MetadataChanges changes;
    changes.mFileType = ol::keyId("fldr");
    // Neither a register nor a database is there yet, so this update is dropped without an error
    // and does not turn up in the list later.
    fileSystem->UpdateAsyncA(fs::path(u"/songs/a.set"), changes);

    TPtr<TRecordingRegister> fileRegister(new TRecordingRegister());
    fileSystem->SetAsyncFileRegister({fileRegister.Get(), fileRegister.Get()});
    // Linking the same register twice must not double the calls: the next update is expected once.
    fileSystem->SetAsyncFileRegister({fileRegister.Get(), fileRegister.Get()});
    fileSystem->GetUpdateInterface2()->UpdateAsyncA(fs::path(u"/songs/b.set"), changes);
    EXPECT_EQ(fileRegister->mCalls, std::vector<std::string>{"/songs/b.set typed"});

    TPlainRegister plain;
    // A pair without an owner cannot be linked, but it still ends the earlier link. The update
    // after it reaches neither register.
    fileSystem->SetAsyncFileRegister({nullptr, &plain});
    fileSystem->UpdateAsyncA(fs::path(u"/songs/c.set"), changes);
    EXPECT_EQ(plain.mCalls, 0);
    EXPECT_EQ(fileRegister->mCalls.size(), 1u);

    fileSystem->SetAsyncFileRegister({fileRegister.Get(), fileRegister.Get()});
    // The front end holds the register weakly, so this destroys it although it is still linked.
    // The next update has to find the link empty and not call a dead object.
    fileRegister = nullptr;
    EXPECT_NO_THROW(fileSystem->UpdateAsyncA(fs::path(u"/songs/d.set"), changes));
}

TEST(LFileSystem, SliceRegistryAnswersNothingUntilReplaced) {
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    TInterfacePair<ILibrarySliceRegistry> registry = fileSystem->GetLibrarySliceRegistry();
    ASSERT_TRUE(registry);
    EXPECT_FALSE(registry->FindSliceByPackId(TString("core")));
    EXPECT_FALSE(registry->HasSlices());
    EXPECT_TRUE(registry->GetSlices().empty());

    TPtr<TNoopLibrarySliceRegistry> other(new TNoopLibrarySliceRegistry());
    fileSystem->SetLibrarySliceRegistry({other.Get(), other.Get()});
    EXPECT_EQ(fileSystem->GetLibrarySliceRegistry().Get(), static_cast<ILibrarySliceRegistry *>(other.Get()));
}

std::vector<ol::MetadataChange> DeleteAllFor(std::initializer_list<const char *> keys) {
    std::vector<ol::MetadataChange> changes;
    // Packs the four characters of a key into one number, first character highest: "FoBt" becomes
    // 0x466F4274. Ordering by number thus equals ordering by text, and a key must have four
    // characters.
    for (const char *key : keys)
        changes.emplace_back(ol::DeleteAllForKey{
            static_cast<ol::MetadataKeyId>(key[0]) << 24 | static_cast<ol::MetadataKeyId>(key[1]) << 16 |
            static_cast<ol::MetadataKeyId>(key[2]) << 8 | static_cast<ol::MetadataKeyId>(key[3])});
    return changes;
}

// Properties left at their defaults turn into deletions, not into silence. Writing them to a
// folder that had values before therefore clears those values.
TEST(LFileSystem, DefaultFolderPropertiesClearTheFolderKeys) {
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    TTempFolder folder;
    const ol::MetadataChanges changes =
        fileSystem->FolderInfoToMetadataChanges(fs::path(folder.FileU16("")), TFolderProperties());
    EXPECT_FALSE(changes.mMdVersion);
    EXPECT_EQ(changes.mFileType, ol::keyId("fldr"));
    // Sorted by key id.
    EXPECT_EQ(changes.mChanges, DeleteAllFor({"FoBt", "FoHC", "FoPr", "FoTp", "PaId", "PaNm", "PaVn", "PaVr"}));
}

// Set properties turn into values and unset ones into deletions. The changes are applied to
// metadata that already holds old values, so both effects can be read from the result.
TEST(LFileSystem, FolderPropertiesBecomeFolderMetadata) {
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    TFolderProperties properties;
    properties.mDeviceId = TString::FromUtf8(ol::makeBuiltinDeviceId(TString("VxDeviceInstrument")));
    properties.mDeviceType = TString("Instrument");
    properties.mIsProtected = true;
    properties.mPackId = TString("pack-1");
    properties.mPackVersion = {0, 0, 1};
    const ol::MetadataChanges changes = fileSystem->FolderInfoToMetadataChanges(fs::path(u"/lib/Inst"), properties);
    // The device id decides the type: with one the folder becomes a device folder, while default
    // properties give the plain "fldr".
    EXPECT_EQ(changes.mFileType, AFileTypes::GetTypeId(kDeviceFolderFileType));

    ol::Metadata metadata;
    // The pack name and the folder type are not set in the properties, so these two old values
    // must be gone after the changes are applied.
    metadata.setStringValue(ol::keyId("PaNm"), "old name");
    metadata.setIntValue(ol::keyId("FoTp"), 1);
    const ol::Metadata result = ol::applyMetadataChanges(metadata, changes);
    const std::string deviceId = properties.mDeviceId.ToStdString();
    // One device id is written under two keys, FoDv and DvId, and both have to stay equal.
    EXPECT_EQ(result.stringValues(ol::keyId("FoDv")), ol::MetadataStringValues{deviceId});
    EXPECT_EQ(result.stringValues(ol::keyId("DvId")), ol::MetadataStringValues{deviceId});
    EXPECT_EQ(result.stringValues(ol::keyId("DvTy")), ol::MetadataStringValues{"Instrument"});
    EXPECT_EQ(result.intValues(ol::keyId("FoPr")), ol::MetadataIntValues{1});
    EXPECT_EQ(result.stringValues(ol::keyId("PaId")), ol::MetadataStringValues{"pack-1"});
    // The three version numbers are joined with dots, and leading zeros are kept as parts: {0, 0,
    // 1} gives "0.0.1".
    EXPECT_EQ(result.stringValues(ol::keyId("PaVr")), ol::MetadataStringValues{"0.0.1"});
    EXPECT_TRUE(result.intValues(ol::keyId("FoTp")).empty());
    EXPECT_TRUE(result.stringValues(ol::keyId("PaNm")).empty());
    EXPECT_TRUE(result.stringValues(ol::keyId("FoDE")).empty());

    // Built from the same alias function, skipping empty entries, because an empty alias must not
    // be stored as a value.
    ol::MetadataStringValues aliases;
    for (const TString &alias : SBuiltinDeviceTypeAliases(deviceId))
        if (!alias.IsEmpty())
            aliases.insert(alias.ToStdString());
    EXPECT_EQ(result.stringValues(ol::keyId("DvAN")), aliases);
}

// The reader is chosen by the type of the folder, and its changes are passed on as they are. With
// no reader registered the answer is an empty change set.
TEST(LFileSystem, FolderMetadataComesFromTheReaderOfTheFolderType) {
    class TFolderReader : public TMetadataReader {
    public:
        std::int32_t GetVersion() override { return 3; }
        ol::MetadataChanges ReadMetadata(const fs::path &path) override {
            // Kept so that the test can check that the reader was asked about the folder itself.
            mPath = path;
            ol::MetadataChanges changes;
            changes.mMdVersion = 3;
            return changes;
        }
        fs::path mPath;
    };
    TTempFolder folder;
    const fs::path plain(folder.FileU16(""));
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    EXPECT_TRUE(fileSystem->ReadFolderMetadataChanges(plain).empty());

    TPtr<TFolderReader> reader(new TFolderReader());
    SRegisterMetadataReader(reader.Get(), kFolderFileType);
    const ol::MetadataChanges changes = fileSystem->ReadFolderMetadataChanges(plain);
    // The reader registry is shared by the whole process, so it is cleared before the checks; a
    // reader left in it would answer in later tests too.
    SClearMetadataReaders();
    EXPECT_EQ(changes.mMdVersion, 3);
    EXPECT_EQ(reader->mPath, plain);
}

} // namespace
