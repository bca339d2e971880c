// The rescan, import/export, visibility and folder-properties interfaces of a front end without a
// usable database: every operation answers its empty result, throws nothing and writes nothing.

#include "shared/oxil-library/LFileSystem.h"

#include "library/MetadataKeySqlLookup.h"
#include "library/TFileDatabase.h"
#include "library/library_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = zorvant::filesystem;

// Hands out a pack id, so that properties read from an info file show.
class TPackParser : public IFolderPropertiesParser {
public:
    // Ignores the path, so it would deliver the id even for a folder without an info file. An
    // empty pack id in the answer therefore means that the front end did not pass on parsed
    // properties.
    bool Parse(const fs::path &, TFolderProperties &properties) override {
        properties.mPackId = TString("pack");
        return true;
    }
};

// A folder that exists on disk and, while the database was usable, in the library.
struct TTarget {
    fs::path mFolder;
    // Without a library this is just a number to ask for; otherwise it is the id of the folder's
    // entry.
    std::int32_t mFileId = 0;
};

// Names each counter on its own, so a counter added to the struct is checked only once it is added
// here too.
bool AllZero(const TDbStatisticCounts &counts) {
    return counts.usedFiles == 0 && counts.unusedFiles == 0 && counts.ancestors == 0 && counts.metadata == 0 &&
           counts.metadataValues == 0 && counts.places == 0 && counts.featureValues == 0 && counts.keywords == 0 &&
           counts.devices == 0 && counts.fileDevices == 0;
}

// One operation with its own judgement of the answer; the name labels failure messages.
struct TEmptyAnswerCase {
    const char *mOperation;
    // True when the operation gave the empty answer; operations without one answer true.
    std::function<bool(LFileSystem &, const TTarget &)> mAnswersEmpty;
};

// Adapts a call without a result to the table. Such a row can fail only by throwing; whether it
// wrote something is seen by comparing the database state. The call is captured by value because
// the returned function outlives the parameter.
template <typename TCall> std::function<bool(LFileSystem &, const TTarget &)> Runs(TCall call) {
    return [call](LFileSystem &fileSystem, const TTarget &target) {
        call(fileSystem, target);
        return true;
    };
}

// The rows receive front end and target as arguments and keep nothing between runs, so one static
// table serves both tests. They run in order on the same front end.
const std::vector<TEmptyAnswerCase> &EmptyAnswerCases() {
    using F = LFileSystem;
    using T = TTarget;
    // Grouped by interface: rescan, import/export, visibility, folder properties. A new operation
    // is covered only when it gets a row here.
    static const std::vector<TEmptyAnswerCase> cases = {
        {"GetFilesInFolderForRescan",
         [](F &f, const T &t) { return f.GetRescanInterface()->GetFilesInFolderForRescan(t.mFileId).empty(); }},
        {"GetFileDataForRescanning",
         [](F &f, const T &t) {
             // All three are needed for the empty answer: no id, no name and no flags.
             const TRescanFileData data = f.GetRescanInterface()->GetFileDataForRescanning(t.mFolder);
             return data.mFileId == 0 && data.mName.IsEmpty() && !data.mFlags;
         }},
        {"FindFilesWithBrokenPatchRef",
         [](F &f, const T &) { return f.GetRescanInterface()->FindFilesWithBrokenPatchRef().empty(); }},
        {"DeleteDescendantTrees",
         Runs([](F &f, const T &t) { f.GetRescanInterface()->DeleteDescendantTrees({t.mFileId}); })},
        {"RefreshDerivedFileData",
         Runs([](F &f, const T &t) { f.GetRescanInterface()->RefreshDerivedFileData({t.mFileId}); })},
        {"FindDescendantXmpFiles",
         [](F &f, const T &t) { return f.GetRescanInterface()->FindDescendantXmpFiles(t.mFileId).empty(); }},
        {"CleanupInheritedBuiltinContent",
         Runs([](F &f, const T &) { f.GetRescanInterface()->CleanupInheritedBuiltinContent(); })},
        {"MarkUnusedFiles", Runs([](F &f, const T &) { f.GetRescanInterface()->MarkUnusedFiles(); })},
        {"DeleteUnusedFilesBatch", [](F &f, const T &) { return !f.GetRescanInterface()->DeleteUnusedFilesBatch(); }},
        {"LoadStatisticCounts", [](F &f, const T &) { return AllZero(f.GetRescanInterface()->LoadStatisticCounts()); }},
        {"PruneSearchAggregation", Runs([](F &f, const T &) { f.GetRescanInterface()->PruneSearchAggregation(); })},
        {"GetPlaceId", [](F &f, const T &t) { return f.GetRescanInterface()->GetPlaceId(t.mFileId) == 0; }},
        {"HasOutdatedFiles", [](F &f, const T &t) { return !f.GetRescanInterface()->HasOutdatedFiles(t.mFileId); }},

        {"GetFileExportData",
         [](F &f, const T &t) { return !f.GetImportExportInterface()->GetFileExportData(t.mFileId); }},
        {"SetAllColors", Runs([](F &f, const T &t) { f.GetImportExportInterface()->SetAllColors(t.mFileId, 16); })},
        {"SetKeywordMetadata", Runs([](F &f, const T &t) {
             // With a usable database this would add metadata to the target, which the metadata
             // count in kState would show.
             f.GetImportExportInterface()->SetKeywordMetadata(t.mFileId, {TString("Bass")}, false);
         })},
        {"ResetPendingExportFlag",
         Runs([](F &f, const T &t) { f.GetImportExportInterface()->ResetPendingExportFlag({t.mFileId}); })},
        {"ResetPendingReimportFlag",
         Runs([](F &f, const T &t) { f.GetImportExportInterface()->ResetPendingReimportFlag({t.mFileId}); })},
        {"GetExportDataForFolder",
         [](F &f, const T &t) { return f.GetImportExportInterface()->GetExportDataForFolder(t.mFileId).empty(); }},
        {"GetExportDataForPlace",
         [](F &f, const T &t) { return f.GetImportExportInterface()->GetExportDataForPlace(t.mFileId).empty(); }},
        {"GetNonFolderChildrenWithColors",
         [](F &f, const T &t) {
             return f.GetImportExportInterface()->GetNonFolderChildrenWithColors(t.mFileId).empty();
         }},
        {"DescendantFilesWithColors",
         [](F &f, const T &t) { return f.GetImportExportInterface()->DescendantFilesWithColors(t.mFileId).empty(); }},
        {"GetNonFolderChildrenWithUserKeywords",
         [](F &f, const T &t) {
             return f.GetImportExportInterface()->GetNonFolderChildrenWithUserKeywords(t.mFileId).empty();
         }},
        {"GetUserKeywordAssignedItemsForPlace",
         [](F &f, const T &t) {
             return f.GetImportExportInterface()->GetUserKeywordAssignedItemsForPlace(t.mFileId).empty();
         }},
        {"GetAllNonExportedItems",
         [](F &f, const T &) { return f.GetImportExportInterface()->GetAllNonExportedItems().empty(); }},
        {"GetAllFoldersNeedingReimport",
         [](F &f, const T &) { return f.GetImportExportInterface()->GetAllFoldersNeedingReimport().empty(); }},

        {"ResetDeviceFolderVisibilityFlags", Runs([](F &f, const T &) {
             f.GetVisibilityInterface()->ResetDeviceFolderVisibilityFlags({"device:zorvant:instr:a"}, 0, 3);
         })},
        {"ResetDeviceFolderVisibilityFlagsAsync", Runs([](F &f, const T &) {
             // The work may happen after the call has returned, so a clean return says little; a
             // write would have to show in the state comparison.
             f.GetVisibilityInterface()->ResetDeviceFolderVisibilityFlagsAsync({"device:zorvant:instr:a"}, 0, 3);
         })},
        {"SetVisibilityFlagsForPath",
         Runs([](F &f, const T &t) { f.GetVisibilityInterface()->SetVisibilityFlagsForPath(t.mFolder, 0); })},
        {"HideUnbrowsableFolders", Runs([](F &f, const T &) { f.GetVisibilityInterface()->HideUnbrowsableFolders(); })},
        {"SetVisibilityFlags", Runs([](F &f, const T &) { f.GetVisibilityInterface()->SetVisibilityFlags(0); })},
        {"ResetFolderInfoVisibility",
         Runs([](F &f, const T &) { f.GetVisibilityInterface()->ResetFolderInfoVisibility(); })},

        {"GetCachedFolderProperties",
         [](F &f,
            const T &
                t) { return f.GetFolderPropertiesInterface()->GetCachedFolderProperties(t.mFolder).mPackId.IsEmpty(); }},
        {"ApplyFolderMetadata",
         Runs([](F &f, const T &t) { f.GetFolderPropertiesInterface()->ApplyFolderMetadata(t.mFolder); })},
    };
    return cases;
}

// Installs a parser that always succeeds, so that an empty pack id cannot be put down to a missing
// parser. The checks do not end the function on failure and catch what an operation throws, so the
// loop goes through the whole table and the former parser is put back.
void ExpectEmptyAnswers(LFileSystem &fileSystem, const TTarget &target) {
    TPackParser parser;
    IFolderPropertiesParser *before = SSetFolderPropertiesParser(&parser);
    for (const TEmptyAnswerCase &entry : EmptyAnswerCases()) {
        // Starts as false, so an operation that throws also fails the second check.
        bool empty = false;
        EXPECT_NO_THROW(empty = entry.mAnswersEmpty(fileSystem, target)) << entry.mOperation;
        EXPECT_TRUE(empty) << entry.mOperation;
    }
    // Must happen before returning, because the installed parser is a local object.
    SSetFolderPropertiesParser(before);
}

// What the operations could change: every entry's flags and colours, the metadata and the search rows.
const char *const kState = "SELECT group_concat(file_id || ':' || flags || ':' || colors, ' ') || ' / ' ||"
                           "       (SELECT count(*) FROM metadata) || ' / ' ||"
                           "       (SELECT count(*) FROM search_aggregation)"
                           "  FROM files";

// The metadata key lookup is global: it is installed before a test creates its front end and reset
// after the test body, with its front end, has ended.
class TWithoutDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { SSetMetadataKeyLookup(SMetadataKeyRegistryLookup()); }
    void TearDown() override { SSetMetadataKeyLookup({}); }
    TTempFolder mFolder;
};

TEST_F(TWithoutDatabaseTest, AFrontEndThatNeverOpenedOneAnswersEmpty) {
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    // The folder is the temporary folder itself, so it exists on disk and the empty answers are
    // due to the library alone. OpenDatabase is never called here.
    ExpectEmptyAnswers(*fileSystem, {fs::path(mFolder.FileU16("")), 1});
}

// A place with a folder that is outdated, pending export and re-import and coloured, its folder-info
// folder, an unused entry outside the place and an unreferenced search row: the usable database would
// change every one of them.
TEST_F(TWithoutDatabaseTest, ADatabaseMarkedCorruptedIsNeitherAskedNorChanged) {
    // A database file, not an in-memory library, because the state is also read through the path
    // after the front end is gone.
    const std::filesystem::path file = mFolder.File("lib.db");
    // The folders must exist on disk as well, so that operations working on paths have a real
    // target.
    std::filesystem::create_directories(mFolder.File("lib/Pack/Zorvant Folder Info"));
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    // The file does not exist yet, hence the option to create it. With a write-ahead journal a
    // second connection can read the committed state while this one stays open.
    fileSystem->OpenDatabase(file.u16string(), KDbOptionMayCreate | KDbOptionWalJournal, 1, 1);
    TFileDatabase &database = *fileSystem->GetOpenDatabase();
    // Takes names relative to the temporary folder and creates the entry together with its missing
    // parents.
    const auto folder = [&](const char *name) {
        return database
            .FindOrCreateFolders(TLibraryLocation::FromFolderPath(fs::path(mFolder.FileU16(name))), std::nullopt)
            .mFileId;
    };
    const std::int32_t placeId = folder("lib");
    // Only "lib" becomes a place, which leaves "elsewhere" outside of all places for the
    // unused-file operations.
    database.InsertLibraryFolder({placeId, 1, TString("lib")});
    const TTarget target{fs::path(mFolder.FileU16("lib/Pack")), folder("lib/Pack")};
    folder("lib/Pack/Zorvant Folder Info");
    folder("elsewhere");
    database.UpdateSearchAggregation(target.mFileId, TString("Pack"), nullptr, std::nullopt);
    // Applies to every row, parents included. The bits add up to 227, so each entry reads
    // "id:227:9" in the state text, and clearing a single flag or changing a colour anywhere
    // alters it.
    database.Execute("UPDATE files SET flags = 128 | 64 | 32 | 3, colors = 9");
    // Has to be taken after the last preparation and before the marking, so that any later
    // difference comes from the operations.
    const std::string before = SRawQuery(file, kState);
    // Without rows, group_concat gives NULL and the whole text becomes NULL with it; two empty
    // results would then match and prove nothing.
    ASSERT_FALSE(before.empty());

    // Comes after all direct use of the database reference, since from here on the front end
    // treats its database as unusable.
    fileSystem->MarkDatabaseCorrupted();
    ExpectEmptyAnswers(*fileSystem, target);
    // Releases the front end before the second reading, so that whatever it writes while shutting
    // down is part of the comparison.
    fileSystem = nullptr;
    EXPECT_EQ(SRawQuery(file, kState), before);
}

} // namespace
