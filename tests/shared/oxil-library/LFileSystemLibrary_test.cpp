/*
 * Runs the library interface of a file front end through its operations and compares what they
 * answer or leave in the database with literal expectations. One table of calls, with answers
 * turned into text, serves front ends whose database was never opened or is marked corrupted. The
 * other tests share a fixture that puts a memory filesystem and a library folder under the front
 * end, adds files through it and reads the result back with SQL. Text snapshots of the tables show
 * that a call changed nothing. The asynchronous operations are tried both with a register attached
 * and without one.
 */
#include "shared/oxil-library/LFileSystem.h"

#include "fake_async_file_register.h"
#include "front_end_test_support.h"
#include "library/MetadataKeySqlLookup.h"
#include "library/TFileDatabase.h"
#include "library/TPluginEntry.h"
#include "library/device_id.h"
#include "library/library_test_support.h"
#include "library/metadata_keys.h"
#include "shared/base/AFileTypes.h"
#include "shared/base/TException.h"
#include "shared/filesystem/file.h"
#include "shared/filesystem/memory_vfs.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/path_utilities.h"
#include "shared/filesystem/vfs_dispatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;
using NFileSystemLibrary::ILibrary;

// Answers written so that a table can compare them: the size of a list, a number, a text in quotes.
template <class T> std::string Answer(const std::vector<T> &values) { return std::to_string(values.size()); }
// Counts distinct keys, so entries that share a key would show as one.
template <class K, class V> std::string Answer(const std::unordered_map<K, V> &values) {
    return std::to_string(values.size());
}
// Needed beside the number overload: without it a bool would be promoted to an integer and answer
// "1" or "0". A plain character pointer would also land here, since its conversion to bool beats
// one to a class type, so texts have to be passed as TString.
std::string Answer(bool value) { return value ? "true" : "false"; }
std::string Answer(std::int32_t value) { return std::to_string(value); }
// The quotes keep an empty text visible: it answers '' instead of nothing at all.
std::string Answer(const TString &value) { return "'" + value.ToStdString() + "'"; }
// Name first, then the number, so a default result reads '' 0 and a filled one 'Lead' 12.
std::string Answer(const TPatchRefAndName &value) { return Answer(value.mName) + " " + Answer(value.mPatchRef); }
std::string Answer(const TFileData &value) { return Answer(value.mName) + " " + Answer(value.mFileId); }

// A pack list of one, named "Pack".
std::vector<TPackRecord> OnePack() {
    // Only the identifier, name and type are filled in; the other fields keep what the record's
    // constructor gives them. The type is what the query for 'vpak' entries finds again after a
    // pack update.
    TPackRecord pack;
    pack.mPackUniqueId = TString("p");
    pack.mName = TString("Pack");
    pack.mFileType = static_cast<std::int32_t>(AFileTypes::MakeTypeId("vpak"));
    return {pack};
}

using TLibraryCall = std::function<std::string(ILibrary &)>;

// An operation without an answer, answering "done" once it returned.
template <class TCall> TLibraryCall Done(TCall call) {
    // The call is captured by value because the returned function outlives the argument it was
    // made from. If the call throws, "done" is never returned and the case is reported as "threw".
    return [call](ILibrary &library) {
        call(library);
        return std::string("done");
    };
}

// One row of a call table. The two texts are held as bare pointers, so a text that is not a
// literal has to outlive the table; the expected one uses the format of the Answer overloads.
struct TCallCase {
    const char *mOperation;
    TLibraryCall mCall;
    const char *mExpected;
};

// The answer of each call that differs from the expected one, or that threw.
std::vector<std::string> Differences(ILibrary &library, const std::vector<TCallCase> &cases) {
    // The cases run in table order on the same library, so a call that changes something is seen
    // by the calls after it. A failing case does not end the run, and the test compares the whole
    // list with an empty one to show all differences at once.
    std::vector<std::string> differences;
    for (const TCallCase &c : cases) {
        std::string answer;
        try {
            answer = c.mCall(library);
        } catch (...) {
            // Catching everything keeps the remaining cases running and ties the failure to its
            // operation, as in "AllDrumKits: threw".
            answer = "threw";
        }
        // The left side is a std::string, so this compares the characters and not the pointers.
        if (answer != c.mExpected)
            differences.push_back(std::string(c.mOperation) + ": " + answer);
    }
    return differences;
}

// Every operation, with arguments that would find or change something in a library that has it.
std::vector<TCallCase> EveryOperationWithoutADatabase() {
    // The lambdas that use these locals capture them by value, because the table is returned and
    // called after this function has ended. A capture by reference would dangle.
    const THotSwapFilter none;
    const fs::path path(u"/lib/a.xvp");
    const TString device("device:zorvant:instr:A");
    const std::vector<TPackRecord> packs = OnePack();
    // The expected texts follow the kind of answer: "0" for an empty list or a zero, "false" for a
    // bool, '' for a text, '' 0 for a name with its number and "done" for calls without an answer.
    // IncrementUseCount is the exception with 1073741823, which is 2^30 - 1, so a caller cannot
    // take 0 as its sign of failure.
    return {
        {"SetLibraryFolders",
         [](ILibrary &l) {
             return Answer(l.SetLibraryFolders({{1, 0, TString("Lib")}}));
         },
         "0"},
        {"LoadLibraryRoots", [](ILibrary &l) { return Answer(l.LoadLibraryRoots()); }, "0"},
        {"SetUnavailablePlaces", Done([](ILibrary &l) { l.SetUnavailablePlaces({fs::path(u"/gone")}); }), "done"},
        {"MoveFileByPath", Done([=](ILibrary &l) { l.MoveFileByPath(path, fs::path(u"/lib/b.xvp")); }), "done"},
        {"FindFilesByFileName", [](ILibrary &l) { return Answer(l.FindFilesByFileName(TString("%"), 0)); }, "0"},
        {"IsBelowReadOnlyLibraryRoots", [=](ILibrary &l) { return Answer(l.IsBelowReadOnlyLibraryRoots(path)); },
         "false"},
        {"FindTagFolders", [=](ILibrary &l) { return Answer(l.FindTagFolders("", none)); }, "0"},
        {"FindFilesForTagFolder", [](ILibrary &l) { return Answer(l.FindFilesForTagFolder(TString("Bass"), "")); },
         "0"},
        {"CountKxdTagFolders", [=](ILibrary &l) { return Answer(l.CountKxdTagFolders("", none)); }, "0"},
        {"KxdDevicePresets", [](ILibrary &l) { return Answer(l.KxdDevicePresets(1, "")); }, "0"},
        {"KxdFilesForTagFolder",
         [](ILibrary &l) { return Answer(l.KxdFilesForTagFolder(TString("Instruments"), "", false)); }, "0"},
        {"GetPatchRefAndName", [](ILibrary &l) { return Answer(l.GetPatchRefAndName(1)); }, "'' 0"},
        {"PresetFoldersForDevice", [=](ILibrary &l) { return Answer(l.PresetFoldersForDevice(2, device, "")); }, "0"},
        {"ZorvantDevices", [=](ILibrary &l) { return Answer(l.ZorvantDevices(2, 1, "", none)); }, "0"},
        {"PresetsForDevice", [=](ILibrary &l) { return Answer(l.PresetsForDevice(2, device, TString("V"), "")); }, "0"},
        {"DeviceIdForDeviceFolder", [](ILibrary &l) { return Answer(l.DeviceIdForDeviceFolder(1)); }, "''"},
        {"PresetsForDeviceFolder",
         [=](ILibrary &l) { return Answer(l.PresetsForDeviceFolder(device, TString("A"), "")); }, "0"},
        {"OtherPresetsCount", [=](ILibrary &l) { return Answer(l.OtherPresetsCount(2, device, TString("A"), "")); },
         "false"},
        {"OtherUserPresetsForDeviceFolder",
         [=](ILibrary &l) { return Answer(l.OtherUserPresetsForDeviceFolder(2, device, TString("A"), "")); }, "0"},
        {"AllDrumKits", [=](ILibrary &l) { return Answer(l.AllDrumKits("", none)); }, "0"},
        {"BareDrumKitFromCoreLibrary", [=](ILibrary &l) { return Answer(l.BareDrumKitFromCoreLibrary("", none)); },
         "0"},
        {"DoVirtualFoldersExist", [=](ILibrary &l) { return Answer(l.DoVirtualFoldersExist("", none)); }, "0"},
        {"FindVirtualFolders", [=](ILibrary &l) { return Answer(l.FindVirtualFolders("", none)); }, "0"},
        {"FindFilesInVirtualFolder",
         [=](ILibrary &l) { return Answer(l.FindFilesInVirtualFolder(TString("Kicks"), "", none)); }, "0"},
        {"AllFilesOrFoldersForMask", [](ILibrary &l) { return Answer(l.AllFilesOrFoldersForMask("", -1)); }, "0"},
        {"AllSongsFromProjectTemplates", [](ILibrary &l) { return Answer(l.AllSongsFromProjectTemplates("")); }, "0"},
        {"AllGrandChildren", [=](ILibrary &l) { return Answer(l.AllGrandChildren(1, "", none)); }, "0"},
        {"GetFileData", [](ILibrary &l) { return Answer(l.GetFileData(1, ol::keyId("genr"))); }, "0"},
        {"FilesUnderAncestor", [](ILibrary &l) { return Answer(l.FilesUnderAncestor(1)); }, "0"},
        {"LoadAllPacks", [=](ILibrary &l) { return Answer(l.LoadAllPacks("", none)); }, "0"},
        {"AllChildren", [=](ILibrary &l) { return Answer(l.AllChildren(0, "", none)); }, "0"},
        {"GetFileDataWithDeviceVirtualPathAt",
         [=](ILibrary &l) { return Answer(l.GetFileDataWithDeviceVirtualPathAt(path)); }, "'' 0"},
        {"GetFileDataWithDeviceVirtualPath", [](ILibrary &l) { return Answer(l.GetFileDataWithDeviceVirtualPath(1)); },
         "'' 0"},
        {"FilesOfSubtype", [](ILibrary &l) { return Answer(l.FilesOfSubtype(0, std::nullopt)); }, "0"},
        {"ResetAllColors", Done([](ILibrary &l) { l.ResetAllColors(); }), "done"},
        {"RemoveAllKeywords", Done([](ILibrary &l) { l.RemoveAllKeywords(); }), "done"},
        {"RemoveAllFeatureValues", Done([](ILibrary &l) { l.RemoveAllFeatureValues(); }), "done"},
        {"ResetScannerVersionForAllPlugins", Done([](ILibrary &l) { l.ResetScannerVersionForAllPlugins(); }), "done"},
        {"LoadAllEnabledPlugins", [=](ILibrary &l) { return Answer(l.LoadAllEnabledPlugins("", none)); }, "0"},
        {"PluginPresets", [](ILibrary &l) { return Answer(l.PluginPresets(TString("device:vst3:instr:A"), "")); }, "0"},
        {"DeleteAllPlugins", Done([](ILibrary &l) { l.DeleteAllPlugins(); }), "done"},
        {"ClearVirtualFolders", Done([](ILibrary &l) {
             l.ClearVirtualFolders({{TString("Kicks"), 3, {}}});
         }),
         "done"},
        {"UpdatePlugins", Done([](ILibrary &l) {
             l.UpdatePlugins({{TString("A"), TString("V"), TString("device:vst3:instr:A"), TString("V")}});
         }),
         "done"},
        {"UpdateAvailablePacks", Done([=](ILibrary &l) { l.UpdateAvailablePacks(packs); }), "done"},
        {"UpdateUnavailablePacks", Done([=](ILibrary &l) { l.UpdateUnavailablePacks(packs); }), "done"},
        {"UpdateAvailablePacksAsync", Done([=](ILibrary &l) { l.UpdateAvailablePacksAsync(packs); }), "done"},
        {"UpdateUnavailablePacksAsync", Done([=](ILibrary &l) { l.UpdateUnavailablePacksAsync(packs); }), "done"},
        {"IncrementUseCount", [](ILibrary &l) { return Answer(l.IncrementUseCount(1)); }, "1073741823"},
        {"IncrementUseCountAsync", Done([](ILibrary &l) { l.IncrementUseCountAsync(1); }), "done"},
        {"SetUseCount", Done([](ILibrary &l) { l.SetUseCount(1, 5); }), "done"},
        {"SetUseCountAsync", Done([](ILibrary &l) { l.SetUseCountAsync(1, 5); }), "done"},
        {"GetHighestUseCount", [](ILibrary &l) { return Answer(l.GetHighestUseCount()); }, "0"},
        {"FetchUserFolders", [=](ILibrary &l) { return Answer(l.FetchUserFolders(none)); }, "0"},
        {"SetColor", Done([](ILibrary &l) { l.SetColor(1, 3, true); }), "done"},
        {"SetAllColors", Done([](ILibrary &l) { l.SetAllColors(1, 9); }), "done"},
        {"ResetColorForItemAndNonFolderChildren", Done([](ILibrary &l) { l.ResetColorForItemAndNonFolderChildren(1); }),
         "done"},
        {"ResetColorForItemAndDescendants", Done([](ILibrary &l) { l.ResetColorForItemAndDescendants(1); }), "done"},
        {"ClearUserKeywords", Done([](ILibrary &l) {
             l.ClearUserKeywords({1, 2});
         }),
         "done"},
        {"SetColorAsync", Done([](ILibrary &l) { l.SetColorAsync(1, 3, true); }), "done"},
        {"SetAllColorsAsync", Done([](ILibrary &l) { l.SetAllColorsAsync(1, 9); }), "done"},
        {"IsColorUsed", [](ILibrary &l) { return Answer(l.IsColorUsed(0)); }, "false"},
        {"FilesForColor", [=](ILibrary &l) { return Answer(l.FilesForColor(3, "", none)); }, "0"},
        {"BuiltinDevicesWithColoredFolders", [](ILibrary &l) { return Answer(l.BuiltinDevicesWithColoredFolders()); },
         "0"},
        {"FileIdForDevice", [](ILibrary &l) { return Answer(l.FileIdForDevice("device:zorvant:instr:A")); }, "0"},
        {"UpdateDeviceIdFromMetadata", Done([=](ILibrary &l) { l.UpdateDeviceIdFromMetadata(path); }), "done"},
        {"SetFileKeywords", Done([](ILibrary &l) { l.SetFileKeywords(1, {TString("A")}, {}); }), "done"},
        {"SetFileKeywordsAsync", Done([](ILibrary &l) {
             l.SetFileKeywordsAsync({1, 2}, {TString("A")}, {});
         }),
         "done"},
        {"AddKeyword", [](ILibrary &l) { return Answer(l.AddKeyword(TString("Genre|Techno"))); }, "0"},
        {"SetPendingExportForKeywordFiles", [](ILibrary &l) { return Answer(l.SetPendingExportForKeywordFiles(1)); },
         "0"},
        {"SetPendingExportForKeywordFilesAsync", Done([](ILibrary &l) { l.SetPendingExportForKeywordFilesAsync(1); }),
         "done"},
        {"ApplyKeywordChanges",
         [](ILibrary &l) { return Answer(l.ApplyKeywordChanges(1, TString("Genre"), TString("Style"))); }, "0"},
        {"ApplyKeywordChangesAsync",
         Done([](ILibrary &l) { l.ApplyKeywordChangesAsync(1, TString("Genre"), TString("Style")); }), "done"},
        {"SetModificationDate", Done([](ILibrary &l) { l.SetModificationDate(1, 1700000000); }), "done"},
    };
}

TEST(LFileSystemLibrary, WithoutAUsableDatabaseEveryOperationAnswersItsEmptyResult) {
    // OpenDatabase is not called on this one, so the interface has to exist and answer before
    // there is a database.
    TPtr<LFileSystem> neverOpened(new LFileSystem());
    EXPECT_EQ(Differences(*neverOpened->GetLibraryInterface(), EveryOperationWithoutADatabase()),
              std::vector<std::string>{});

    // Declared before the front end that opens a file in it. Locals are destroyed in reverse
    // order, so the pointer to the front end goes first and the folder object last.
    TTempFolder folder;
    TPtr<LFileSystem> corrupted(new LFileSystem());
    corrupted->OpenDatabase(folder.FileU16("lib.db"), KDbOptionMayCreate | KDbOptionWalJournal, 1, 1);
    // The mark comes after the opening, so this covers a database that was opened and then given
    // up, unlike the front end above. The same table is expected to hold for both.
    corrupted->MarkDatabaseCorrupted();
    EXPECT_EQ(Differences(*corrupted->GetLibraryInterface(), EveryOperationWithoutADatabase()),
              std::vector<std::string>{});
}

// A front end on an in-memory library whose root "//<mem>/lib" is a place; the files it keeps are in
// the in-memory filesystem.
class TLibraryInterfaceTest : public TInMemoryFrontEndTest {
protected:
    // The base class goes first because the front end it prepares is used below. The memory
    // filesystem has to be registered before a test writes a file under its root.
    void SetUp() override {
        TInMemoryFrontEndTest::SetUp();
        // A failed registration ends the setup here, and the test body is then not run. Ownership
        // of the filesystem passes to the registry.
        ASSERT_TRUE(fs::register_filesystem(fs::path(u"//<mem>"), std::make_unique<fs::MemoryFilesystem>()));
        TFileDatabase *database = mFileSystem->GetOpenDatabase();
        // The folder entry comes first because its id is what the next call turns into a library
        // folder.
        mRootId = database->FindOrCreateFolders(TLibraryLocation::FromFolderPath(Mem("lib")), std::nullopt).mFileId;
        database->InsertLibraryFolder({mRootId, 1, TString("lib")});
    }
    // The reverse of the setup: the base is torn down while the memory filesystem is still
    // registered, so paths below its root can still be resolved during that step. Unregistering
    // also leaves the root free for the next test's setup.
    void TearDown() override {
        TInMemoryFrontEndTest::TearDown();
        fs::unregister_filesystem(fs::path(u"//<mem>"));
    }

    // Takes a name relative to the root: "lib/a.wav" becomes "//<mem>/lib/a.wav". A name outside
    // "lib" is on the same filesystem but not below the library folder.
    static fs::path Mem(const std::string &name) { return fs::u8path("//<mem>/" + name); }
    ILibrary &Library() { return *mFileSystem->GetLibraryInterface(); }
    // The file on disk and its entry, with the metadata.
    std::int32_t Add(const std::string &name, const ol::MetadataChanges &changes = {}) {
        // The name doubles as the content, so files with different names also differ in their
        // bytes.
        const fs::path path = Mem(name);
        std::error_code error;
        // Creates the parents on disk, which lets a test add "lib/sub/b.wav" without making the
        // folder first.
        fs::create_directories(fs::parent_of(path), error);
        fs::File file(path);
        file.open(std::ios::out | std::ios::binary, error) << name;
        // Closed before the entry is made, so that the front end meets a finished file and not one
        // still open for writing.
        file.close(error);
        const std::int32_t id = mFileSystem->AddOrUpdateFile(path, changes);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one. The name tells which of several added files failed.
        EXPECT_GT(id, 0) << name;
        return id;
    }
    std::string Query(const std::string &sql) { return SQueryText(*mFileSystem, sql.c_str()); }
    // The selection is pasted into the statement as it is, so it may be a whole expression such as
    // "(colors & ~1) || ':' || (flags & 32)" as well as a column name.
    std::string Of(std::int32_t fileId, const std::string &select) {
        return Query("SELECT " + select + " FROM files WHERE file_id = " + std::to_string(fileId));
    }
    // Every metadata row.
    std::string Metadata() {
        // Concatenating with a NULL gives NULL in SQL, and group_concat leaves NULLs out, so a row
        // with a NULL in one of these three columns would not show.
        return Query("SELECT group_concat(file_id || ':' || key || ':' || value_id, ' ') FROM metadata");
    }
    // Every row of the files table.
    std::string Files() {
        // The ifnull matters: without it an entry that has no device id would turn into NULL as a
        // whole and drop out of the snapshot, and a change to it would go unnoticed. Columns that
        // are not listed, such as mod_date, are not covered by comparisons made with this text.
        return Query(
            "SELECT group_concat(file_id || ':' || parent_id || ':' || name || ':' || flags || ':' || colors || "
            "':' || use_count || ':' || ifnull(device_id, ''), ' ') FROM files");
    }

    // The id of the "lib" folder entry, set during setup; it serves as the ancestor of the files
    // added below it.
    std::int32_t mRootId = 0;
};

TEST_F(TLibraryInterfaceTest, QueriesForwardToTheOpenDatabase) {
    const std::int32_t file = Add("lib/a.wav");
    // Kept in a named variable because the table stores only a pointer to its characters. For id 7
    // it reads 'a.wav' 7.
    const std::string entry = "'a.wav' " + std::to_string(file);
    const THotSwapFilter none;
    // A local copy, so that the lambdas capture the number itself and not the test object through
    // its member.
    const std::int32_t root = mRootId;
    // With one file in the library each list below has exactly one element, which tells a
    // forwarded call from the empty answer given without a database. The last row shows that id 0
    // gets the empty answer even though a database is open.
    EXPECT_EQ(
        Differences(Library(),
                    {
                        {"FindFilesByFileName",
                         [](ILibrary &l) { return Answer(l.FindFilesByFileName(TString("a.wav"), 0)); }, "1"},
                        {"FilesUnderAncestor", [=](ILibrary &l) { return Answer(l.FilesUnderAncestor(root)); }, "1"},
                        {"AllChildren", [=](ILibrary &l) { return Answer(l.AllChildren(root, "", none)); }, "1"},
                        {"AllFilesOrFoldersForMask",
                         [](ILibrary &l) { return Answer(l.AllFilesOrFoldersForMask("", 0x0004)); }, "1"},
                        {"GetFileDataWithDeviceVirtualPathAt",
                         [](ILibrary &l) { return Answer(l.GetFileDataWithDeviceVirtualPathAt(Mem("lib/a.wav"))); },
                         entry.c_str()},
                        {"GetFileDataWithDeviceVirtualPath 0",
                         [](ILibrary &l) { return Answer(l.GetFileDataWithDeviceVirtualPath(0)); }, "'' 0"},
                    }),
        std::vector<std::string>{});
}

TEST_F(TLibraryInterfaceTest, MovingByPathMovesAKnownEntryAndChangesNothingForAnUnknownOne) {
    const std::int32_t file = Add("lib/a.wav");
    // Brings the target folder "lib/sub" into the library, so the refused moves below are refused
    // for their source and not for a missing target.
    Add("lib/sub/b.wav");
    const std::string before = Files();
    // Two kinds of unknown source: a missing file in a known folder, and a file whose folder is
    // unknown as well.
    Library().MoveFileByPath(Mem("lib/missing.wav"), Mem("lib/sub/missing.wav"));
    Library().MoveFileByPath(Mem("other/a.wav"), Mem("lib/sub/a.wav"));
    EXPECT_EQ(Files(), before);

    Library().MoveFileByPath(Mem("lib/a.wav"), Mem("lib/sub/a.wav"));
    // The entry keeps its id under the new path, so whatever refers to the file by id stays valid.
    // A removal followed by a new insertion would not guarantee that.
    EXPECT_EQ(mFileSystem->FindFileIdByPath(Mem("lib/sub/a.wav")), file);
    EXPECT_EQ(mFileSystem->FindFileIdByPath(Mem("lib/a.wav")), 0);
}

TEST_F(TLibraryInterfaceTest, WithARegisterTheAsynchronousOperationsHandOverTheirArgumentsAndChangeNothing) {
    const std::int32_t a = Add("lib/a.wav");
    const std::int32_t b = Add("lib/b.wav");
    // Held here for the whole test, so the recorded calls can be read after each operation.
    TPtr<TFakeAsyncFileRegister> fileRegister(new TFakeAsyncFileRegister());
    // The same fake fills both members of the argument, so whichever of the two an operation uses,
    // the call ends up in the one list.
    mFileSystem->SetAsyncFileRegister({fileRegister.Get(), fileRegister.Get()});
    // Taken after the files were added; anything written later by an operation would make the
    // final comparison fail.
    const std::string before = Files() + Metadata();
    const std::vector<TPackRecord> packs = OnePack();
    // An empty list of expected calls means that nothing may reach the register, as for the two
    // use count calls with id 0.
    struct Case {
        std::function<void(ILibrary &)> mCall;
        std::vector<std::string> mHandedOver;
    };
    // The fake's notation for a list of ids: 5 and 6 are written as "[5,6]".
    const std::string ids = "[" + std::to_string(a) + "," + std::to_string(b) + "]";
    const std::string one = std::to_string(a);
    const std::vector<Case> cases{
        {[=](ILibrary &l) { l.IncrementUseCountAsync(a); }, {"IncrementUseCount " + one}},
        {[=](ILibrary &l) { l.SetUseCountAsync(a, 3); }, {"SetUseCount " + one + " 3"}},
        {[](ILibrary &l) { l.IncrementUseCountAsync(0); }, {}},
        {[](ILibrary &l) { l.SetUseCountAsync(0, 3); }, {}},
        {[=](ILibrary &l) { l.SetColorAsync(a, 3, true); }, {"SetColor " + one + " 3 1"}},
        {[=](ILibrary &l) { l.SetAllColorsAsync(a, 9); }, {"SetAllColors " + one + " 9"}},
        {[=](ILibrary &l) {
             l.SetFileKeywordsAsync({a, b}, {TString("Genre|Techno")}, {TString("Old")});
         },
         {"SetFileKeywords " + ids + " [Genre|Techno] [Old]"}},
        {[](ILibrary &l) { l.SetPendingExportForKeywordFilesAsync(4); }, {"SetPendingExportForKeywordFiles 4"}},
        {[](ILibrary &l) { l.ApplyKeywordChangesAsync(4, TString("Genre"), TString("Style")); },
         {"ApplyKeywordChanges 4 Genre Style"}},
        {[=](ILibrary &l) { l.UpdateAvailablePacksAsync(packs); }, {"UpdateAvailablePacks [Pack]"}},
        {[=](ILibrary &l) { l.UpdateUnavailablePacksAsync(packs); }, {"UpdateUnavailablePacks [Pack]"}},
    };
    for (const Case &c : cases) {
        // Without this the calls of earlier cases would still be in the list and the comparison
        // would fail from the second case on.
        fileRegister->mCalls.clear();
        c.mCall(Library());
        EXPECT_EQ(fileRegister->mCalls, c.mHandedOver);
    }
    // Checked once after all cases: the fake only takes the calls, so a difference would mean that
    // an operation wrote to the database itself besides handing over its arguments.
    EXPECT_EQ(Files() + Metadata(), before);
}

TEST_F(TLibraryInterfaceTest, WithoutARegisterTheAsynchronousOperationsAreDoneWhenTheyReturn) {
    const std::int32_t a = Add("lib/a.wav");
    const std::int32_t b = Add("lib/b.wav");
    const std::vector<TPackRecord> packs = OnePack();
    // A tail with a leading blank, to be put behind the selection of each case.
    const std::string fileA = " FROM files WHERE file_id = " + std::to_string(a);
    // Gives one "id=keyword" pair per row, joined by commas, which is group_concat's default
    // separator.
    const std::string userKeywords =
        "SELECT group_concat(md.file_id || '=' || mv.value) FROM metadata AS md JOIN metadata_values AS mv ON mv.id = "
        "md.value_id WHERE md.key = metadatakeyid('user-keyword')";
    struct Case {
        std::function<void(ILibrary &)> mCall;
        std::string mQuery;
        std::string mExpected;
    };
    // The cases build on each other and must keep their order. Colour index 3 sets the bit of
    // value 8; setting all colours to 1 | 16 then replaces it, leaving 16 once the bit of value 1
    // is masked out. The use count goes from 0 to 1 and then to 5, and the calls with id 0 must
    // leave the sum at 5.
    const std::vector<Case> cases{
        {[=](ILibrary &l) { l.SetColorAsync(a, 3, true); }, "SELECT colors & ~1" + fileA, "8"},
        {[=](ILibrary &l) { l.SetAllColorsAsync(a, 1 | 16); }, "SELECT (colors & ~1) || ':' || (flags & 32)" + fileA,
         "16:32"},
        {[=](ILibrary &l) { l.IncrementUseCountAsync(a); }, "SELECT use_count" + fileA, "1"},
        {[=](ILibrary &l) { l.SetUseCountAsync(a, 5); }, "SELECT use_count" + fileA, "5"},
        {[](ILibrary &l) { l.IncrementUseCountAsync(0); }, "SELECT sum(use_count) FROM files", "5"},
        {[](ILibrary &l) { l.SetUseCountAsync(0, 9); }, "SELECT sum(use_count) FROM files", "5"},
        {[=](ILibrary &l) {
             l.SetFileKeywordsAsync({a, b}, {TString("Genre|Techno")}, {});
         },
         userKeywords, std::to_string(a) + "=Genre|Techno," + std::to_string(b) + "=Genre|Techno"},
        {[=](ILibrary &l) { l.UpdateAvailablePacksAsync(packs); },
         "SELECT group_concat(name) FROM files WHERE file_type = str2fourcc('vpak')", "Pack"},
    };
    // The query directly follows the call with no waiting in between, which is what shows that the
    // work was done before the call returned.
    for (const Case &c : cases) {
        c.mCall(Library());
        EXPECT_EQ(Query(c.mQuery), c.mExpected) << c.mQuery;
    }
}

TEST_F(TLibraryInterfaceTest, ColourChangesMarkTheItemPendingExport) {
    const std::int32_t file = Add("lib/a.wav");
    Library().SetAllColors(file, 1 | 8);
    // The stored colours are 1 | 8 = 9; masking the bit of value 1 leaves 8. The 32 is the flag
    // bit that the colour change sets along with it.
    EXPECT_EQ(Of(file, "(colors & ~1) || ':' || (flags & 32)"), "8:32");
    // Started at the library folder and not at the file, so the file is reached as a descendant.
    // Its colours go back to 1, not to 0.
    Library().ResetColorForItemAndDescendants(mRootId);
    EXPECT_EQ(Of(file, "colors"), "1");
    // An id below 1 names no item.
    Library().SetAllColors(0, 8);
    Library().SetColor(0, 3, true);
    // Looks at the whole table, so a write that hit some other entry would be found too.
    EXPECT_EQ(Query("SELECT count(*) FROM files WHERE colors <> 1"), "0");
}

TEST_F(TLibraryInterfaceTest, AColourIsUsedWhenSomeItemHasItsBit) {
    const std::int32_t file = Add("lib/a.wav");
    // Written with SQL so that the test depends on the reading side alone. The value 9 is 8 + 1,
    // which means the bits of index 3 and index 0.
    mFileSystem->GetOpenDatabase()->Execute(
        ("UPDATE files SET colors = 9 WHERE file_id = " + std::to_string(file)).c_str());
    // An index stands for the bit 1 << index. Index 3 asks for 8, which 9 contains; index 2 asks
    // for 4, which it does not. Index 31 is the last bit of the column and -1 is outside it.
    struct Case {
        std::int32_t mIndex;
        bool mUsed;
    };
    // Index 0 asks for the bit of value 1, which every colour write sets.
    for (const Case &c : {Case{3, true}, Case{2, false}, Case{0, true}, Case{31, false}, Case{-1, false}})
        EXPECT_EQ(Library().IsColorUsed(c.mIndex), c.mUsed) << c.mIndex;
}

// The colours are the 32 bits of the colours column: any other index names no colour and is answered
// as without a database, never handed on to the colour components.
TEST_F(TLibraryInterfaceTest, AColourIndexOutsideTheThirtyTwoIsNoColour) {
    const std::int32_t file = Add("lib/a.wav");
    Library().SetAllColors(file, 1 | 8);
    // Shows first that the query finds the file by a valid index; otherwise the empty answers
    // below would prove nothing.
    ASSERT_EQ(Library().FilesForColor(3, "", {}).size(), 1u);
    // 35 and -29 both become 3 when taken modulo 32, which is a colour the file has, and 32
    // becomes 0. An index used for a shift without a range check could therefore hit a real bit on
    // machines that wrap the shift count.
    for (const std::int32_t index : {-1, 32, 35, -29}) {
        EXPECT_TRUE(Library().FilesForColor(index, "", {}).empty()) << index;
        EXPECT_TRUE(Library().FilesForColor(index, "Lead", {1, 1, 0}).empty()) << index;
        EXPECT_FALSE(Library().IsColorUsed(index)) << index;
        // Clearing is tried with one call and setting with the other, so a wrapped index would
        // show either way: clearing bit 3 would leave 1, and setting bit 31 for index -1 would add
        // a bit. No register is attached, so the asynchronous call has finished when the colours
        // are read.
        Library().SetColor(file, index, false);
        Library().SetColorAsync(file, index, true);
        EXPECT_EQ(Of(file, "colors"), "9") << index;
    }
}

TEST_F(TLibraryInterfaceTest, UseCountsCountUpToTheLimit) {
    // Asked before and after the first file is added: a library without files and one with an
    // unused file both answer 0.
    EXPECT_EQ(Library().GetHighestUseCount(), 0);
    const std::int32_t file = Add("lib/a.wav");
    EXPECT_EQ(Library().GetHighestUseCount(), 0);
    EXPECT_EQ(Library().IncrementUseCount(file), 1);
    Library().SetUseCount(file, 7);
    EXPECT_EQ(Library().GetHighestUseCount(), 7);
    Library().SetUseCount(file, TFileDatabase::kHighestUseCount);
    // At the limit the count stays where it is, so it cannot overflow however often an item is
    // used.
    EXPECT_EQ(Library().IncrementUseCount(file), TFileDatabase::kHighestUseCount);
    // An id that names no file answers the limit as well, so that answer alone does not prove that
    // a count was stored.
    EXPECT_EQ(Library().IncrementUseCount(file + 100), TFileDatabase::kHighestUseCount);
}

TEST_F(TLibraryInterfaceTest, AFailedUseCountWriteAnswersTheLimit) {
    const std::int32_t file = Add("lib/a.wav");
    // Renaming the table makes later statements that name "files" fail while the database itself
    // stays open.
    mFileSystem->GetOpenDatabase()->Execute("ALTER TABLE files RENAME TO files_elsewhere");
    EXPECT_EQ(Library().IncrementUseCount(file), TFileDatabase::kHighestUseCount);
    // Other failures reach the caller.
    EXPECT_THROW(Library().GetHighestUseCount(), TException);
}

TEST_F(TLibraryInterfaceTest, AVexaDeviceFileGetsTheIdentifierBuiltFromItsPath) {
    // One device file. The stored identifier is built from mStoredFrom, which may differ from
    // where the file really is, and mRenamed says whether the update has to replace it.
    struct Case {
        const char *mName;
        const char *mStoredFrom; // the path the stored identifier was built from
        const char *mDeviceType;
        bool mRenamed;
    };
    // The first row already matches its path and type. The second differs only in the path and the
    // third only in the type, and either is enough for a new identifier. The last has a different
    // path too, but with the type text "Synth" it keeps what is stored.
    const std::vector<Case> cases{
        {"same.xvp", "lib/same.xvp", "Audio Effect", false},
        {"moved.xvp", "old/moved.xvp", "Audio Effect", true},
        {"retyped.xvp", "lib/retyped.xvp", "Instrument", true},
        {"untyped.xvp", "old/untyped.xvp", "Synth", false},
    };
    for (const Case &c : cases) {
        const fs::path path = Mem(std::string("lib/") + c.mName);
        // The audio effect type is used for all rows, so for "retyped.xvp" the path agrees and the
        // type makes the difference.
        const std::string stored =
            ol::normalizeDeviceId(ol::makeKxdPatchDeviceId(Mem(c.mStoredFrom), ol::kAudioEffectDeviceType));
        ol::MetadataChanges changes;
        changes.addStringValue(ol::keyId("DvTy"), c.mDeviceType);
        changes.addStringValue(ol::keyId("DvId"), stored);
        const std::int32_t file = Add(std::string("lib/") + c.mName, changes);
        // A preset that refers to the device by the stored identifier, to see whether references
        // follow a rename.
        ol::MetadataChanges preset;
        preset.addStringValue(ol::keyId("DvCI"), stored);
        const std::int32_t user = Add(std::string("lib/") + c.mName + ".xpr", preset);
        // Makes sure that adding the file carried the identifier from the metadata into the
        // device_id column; the update would otherwise start from something else than the case
        // describes.
        ASSERT_EQ(Of(file, "device_id"), stored) << c.mName;

        Library().UpdateDeviceIdFromMetadata(path);
        const std::string expected =
            c.mRenamed
                ? ol::normalizeDeviceId(ol::makeKxdPatchDeviceId(path, ol::deviceTypeFromDisplayName(c.mDeviceType)))
                : stored;
        EXPECT_EQ(Of(file, "device_id"), expected) << c.mName;
        // The preset has to name the same identifier as the device entry afterwards, or its link
        // to the device would be broken.
        EXPECT_EQ(mFileSystem->ReadMetadata(user)->stringValue(ol::keyId("DvCI"), ""), expected) << c.mName;
    }
}

TEST_F(TLibraryInterfaceTest, OnlyVexaDeviceFilesOfTheLibraryWithAnAbsolutePatchIdentifierAreRenamed) {
    const std::string other =
        ol::normalizeDeviceId(ol::makeKxdPatchDeviceId(Mem("old/a.xvp"), ol::kAudioEffectDeviceType));
    ol::MetadataChanges changes;
    changes.addStringValue(ol::keyId("DvTy"), "Audio Effect");
    changes.addStringValue(ol::keyId("DvId"), other);
    // Its metadata has a known type and an identifier built from another path, the same situation
    // that renames "moved.xvp". Only the file's extension differs in kind.
    const std::int32_t wave = Add("lib/a.wav", changes);
    const std::string before = Files() + Metadata();
    // Each path lacks one thing: the first is in the library but is no .xvp file, the second is an
    // .xvp path without an entry, and the third is relative.
    for (const fs::path &path : {Mem("lib/a.wav"), Mem("lib/missing.xvp"), fs::path(u"lib/a.xvp")})
        Library().UpdateDeviceIdFromMetadata(path);
    EXPECT_EQ(Files() + Metadata(), before);
    EXPECT_EQ(Of(wave, "device_id"), other);
}

TEST_F(TLibraryInterfaceTest, KeywordsAndDatesForwardToTheOpenDatabase) {
    const std::int32_t file = Add("lib/a.wav");
    const std::string userKeywords = "SELECT count(*) FROM metadata WHERE key = metadatakeyid('user-keyword') AND "
                                     "file_id = " +
                                     std::to_string(file);
    // An empty keyword answers 0, the value that stands for no keyword.
    EXPECT_EQ(Library().AddKeyword(TString()), 0);
    const std::int32_t genre = Library().AddKeyword(TString("Genre"));
    ASSERT_GT(genre, 0);
    Library().SetFileKeywords(file, {TString("Genre")}, {});
    EXPECT_EQ(Query(userKeywords), "1");
    // One file carries the keyword, hence "1"; keyword id 0 matches no file.
    EXPECT_EQ(Answer(Library().SetPendingExportForKeywordFiles(genre)), "1");
    EXPECT_EQ(Answer(Library().SetPendingExportForKeywordFiles(0)), "0");
    Library().SetFileKeywords(file, {TString("Mood")}, {});
    // The 0 in the list names no file and must not keep the other id from being cleared.
    Library().ClearUserKeywords({file, 0});
    EXPECT_EQ(Query(userKeywords), "0");

    Library().SetModificationDate(file, 1700000000);
    // The date read below is still the first one, so the call with id 0 did not reach this file.
    Library().SetModificationDate(0, 5);
    EXPECT_EQ(Of(file, "mod_date"), "1700000000");
}

} // namespace
