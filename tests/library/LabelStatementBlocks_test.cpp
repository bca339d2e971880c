// The frame the browser's label and hot-swap components share: their statements are all prepared at
// every open, in their order, and a method searches only with a pattern wider than two columns.

#include "library/LabelStatementBlocks.h"

#include "library/TByFileTypeLabelDbComponent.h"
#include "library/TColorsLabelDbComponent.h"
#include "library/TCrateDbComponent.h"
#include "library/TDevicesLabelDbComponent.h"
#include "library/TDrumsLabelDbComponent.h"
#include "library/TFetchUserFolderDbComponent.h"
#include "library/TFileDatabase.h"
#include "library/TFileDbCleanup.h"
#include "library/TFileDbMetadata.h"
#include "library/TImportExportDbComponent.h"
#include "library/TKxdCommonDbComponent.h"
#include "library/TKxdLabelDbComponent.h"
#include "library/TMatchFilesDbComponent.h"
#include "library/TOptimizerStatsComponent.h"
#include "library/TPackLabelDbComponent.h"
#include "library/TPluginsLabelDbComponent.h"
#include "library/TPluginsScanDbComponent.h"
#include "library/TSoundAnalysisDbComponent.h"
#include "library/TSoundsLabelDbComponent.h"
#include "library/TTemplatesLabelDbComponent.h"
#include "library_test_support.h"
#include "shared/database/LDbStatement.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Ties the statement definitions of one component to the names expected of them. The span owns
// nothing, so an entry is usable only as long as the array behind StatementDefinitions() exists.
struct TComponentStatements {
    const char *mComponent;
    std::span<const TStatementDef> mDefinitions;
    // Compared element by element with the definitions, so a name that is missing, extra or in
    // another place fails the test.
    std::vector<std::string> mOrder;
};

// The expected names are written out by hand instead of being taken from the components, as
// otherwise a changed order would go unnoticed. Whoever adds, renames or moves a statement in one
// of these components has to make the same change here.
std::vector<TComponentStatements> LabelComponentStatements() {
    return {
        {"devices",
         TDevicesLabelDbComponent::StatementDefinitions(),
         {"KZorvantDevicesFilteredQuery", "KZorvantDevicesFilteredQueryForDrumPads", "KZorvantDevicesQuery",
          "KZorvantDevicesQueryForDrumPads", "KDeviceIdForDeviceFolderQuery",
          "KOtherPresetsFolderForZorvantDeviceFolderFilteredQuery", "KOtherPresetsFolderForZorvantDeviceFolderQuery",
          "KOtherUserPresetsForZorvantDeviceFolderFilteredQuery", "KOtherUserPresetsForZorvantDeviceFolderQuery",
          "KPresetFoldersForZorvantDeviceFilteredQuery", "KPresetFoldersForZorvantDeviceQuery",
          "KPresetsForZorvantDeviceFilteredQuery", "KPresetsForZorvantDeviceFolderFilteredQuery",
          "KPresetsForZorvantDeviceFolderQuery", "KPresetsForZorvantDeviceQuery",
          "KBuiltinDevicesWithColoredFoldersQuery"}},
        {"crate",
         TCrateDbComponent::StatementDefinitions(),
         {"KAllGrandChildrenHotSwapQuery", "KAllGrandChildrenSearchQuery", "KAllGrandChildrenWithFileDataQuery"}},
        {"match files",
         TMatchFilesDbComponent::StatementDefinitions(),
         {"KAllChildrenHotSwapByDeviceTypeAndSearchQuery", "KAllChildrenHotSwapByDeviceTypeQuery",
          "KAllChildrenHotSwapByFileTypeAndSearchQuery", "KAllChildrenHotSwapByFileTypeQuery",
          "KAllChildrenHotSwapChainInRackAndSearchQuery", "KAllChildrenHotSwapChainInRackQuery",
          "KAllChildrenHotSwapInstrumentAndSearchQuery", "KAllChildrenHotSwapInstrumentQuery",
          "KAllChildrenSearchQuery", "KAllChildrenWithFileDataQuery"}},
        {"Vexa label",
         TKxdLabelDbComponent::StatementDefinitions(),
         {"KCountKxdTagFolder_FileSearch_Query", "KCountKxdTagFolder_ForDevice_Query",
          "KCountKxdTagFolders_FileSearch_Query", "KGetPatchNameByFileIdQuery", "KGetPatchRefByFileIdQuery",
          "KKxdBareDevicesQuery", "KKxdBareDevices_FileSearch_Query", "KKxdPatchesQuery",
          "KKxdPatches_FileSearch_Query", "KKxdQorbPresetWithSearchQuery", "KKxdQorbPresetsQuery"}},
        {"Vexa common",
         TKxdCommonDbComponent::StatementDefinitions(),
         {"KKxdSubtypeQuery", "KKxdSubtypeWithProductIdQuery"}},
        {"packs",
         TPackLabelDbComponent::StatementDefinitions(),
         {"KLoadAllAvailablePacksQuery", "KLoadAllPacksQuery", "KLoadAllPacksQuery_FilterByFileTypeQuery",
          "KLoadAllPacks_ChainInInstrumentHotswapQuery", "KLoadAllPacks_ChainInInstrumentSearchHotswapQuery",
          "KLoadAllPacks_HotswapQuery", "KLoadAllPacks_InstrumentHotswapQuery",
          "KLoadAllPacks_InstrumentSearchHotswapQuery", "KLoadAllPacks_SearchAndFilterByFileTypeQuery",
          "KLoadAllPacks_SearchHotswapQuery", "KLoadAllPacks_SearchQuery", "KLoadAllUnavailablePacksQuery"}},
        {"sounds",
         TSoundsLabelDbComponent::StatementDefinitions(),
         {"KFindSoundsFilesForTagFolder", "KFindSoundsFilesForTagFolder_FilterSearchQuery",
          "KFindSoundsTagFoldersQuery", "KFindSoundsTagFolders_FilterSearchQuery"}},
        {"by file type",
         TByFileTypeLabelDbComponent::StatementDefinitions(),
         {"KAllFilesOrFoldersForMaskFilteredQuery", "KAllFilesOrFoldersForMaskQuery"}},
        {"templates",
         TTemplatesLabelDbComponent::StatementDefinitions(),
         {"KAllSongsFromProjectTemplatesFilteredQuery", "KAllSongsFromProjectTemplatesQuery"}},
        {"user folders",
         TFetchUserFolderDbComponent::StatementDefinitions(),
         {"KFetchAllUserFolders", "KFetchUserFolderByDeviceQuery", "KFetchUserFolderForChainQuery",
          "KFetchUserFolderForInstrumentQuery", "KFetchUserFoldersForFileTypeQuery"}},
        {"drums",
         TDrumsLabelDbComponent::StatementDefinitions(),
         {"KAllDrumKitsQuery", "KAllDrumKits_FilterSearchQuery", "KBareDrumKitFromCoreLibraryQuery",
          "KBareDrumKitFromCoreLibraryWithSearchQuery", "KDoVirtualFoldersExistForAudioFilesQuery",
          "KDoVirtualFoldersExistForAudioFilesWithSearchQuery", "KDoVirtualFoldersExistQuery",
          "KDoVirtualFoldersExistWithSearchQuery", "KFindFilesInFolderForHotSwapSamplesQuery",
          "KFindFilesInFolderForHotSwapSamplesWithSearchQuery", "KFindFilesInVirtualFolderQuery",
          "KFindFilesInVirtualFolderWithSearchQuery", "KFindVirtualFoldersForSamplesQuery",
          "KFindVirtualFoldersForSamplesWithSearchQuery", "KFindVirtualFoldersQuery",
          "KFindVirtualFoldersWithSearchQuery"}},
        {"plug-ins",
         TPluginsLabelDbComponent::StatementDefinitions(),
         {"KLoadAllEnabledPluginsQuery", "KLoadAllEnabledPlugins_FilterSearchQuery",
          "KLoadAllEnabledPlugins_HotswapQuery", "KLoadAllEnabledPlugins_SearchHotswapQuery", "KLoadAllPluginsQuery",
          "KLoadPluginsStmt", "KPluginPresetsQuery", "KPluginPresetsWithSearchQuery", "KSetDisabledPluginStmt",
          "KUnsetDisabledPluginStmt"}},
        {"colours",
         TColorsLabelDbComponent::StatementDefinitions(),
         {"KAllFilesOrFoldersForColorsAndMaskQuery", "KAllFilesOrFoldersForColorsAndMask_FilteredQuery",
          "KDevicesOfTypeWithMatchingPresetsInVirtualFolders", "KHotSwapByFileTypeColorsQuery",
          "KHotSwapByFileTypeColors_FilteredQuery", "KHotSwapDevicesColorsQuery", "KHotSwapDevicesColors_FilteredQuery",
          "KHotSwapDevicesInInstrumentChainColorsQuery", "KHotSwapDevicesInInstrumentChainColors_FilteredQuery",
          "KHotSwapDevicesInInstrumentColors_FilteredQuery", "KHotSwapDevicesInInstrumentQuery",
          "KLoadEnabledColorsPluginsQuery", "KLoadEnabledColorsPlugins_FilterSearchQuery",
          "KLoadEnabledColorsPlugins_HotswapQuery", "KLoadEnabledColorsPlugins_SearchHotswapQuery"}},
    };
}

// A library file as the host leaves it, for the scanner's open (no create, WAL).
std::u16string FreshLibrary(const TTempFolder &folder) {
    // The create option is needed only here, because the file does not exist yet. The tests then
    // open it without that option, which works only if this step has left a complete library on
    // disk.
    TPtr<TFileDatabase> created(new TFileDatabase(KDbOptionMayCreate | KDbOptionWalJournal));
    created->OpenAndMarkOpen(folder.FileU16("lib.db"), {});
    // Closed before the path is handed out, since a caller opens the file through a second
    // database object or first changes its schema through a connection of its own.
    created->Close();
    return folder.FileU16("lib.db");
}

// Checks each definition in three ways: the registry finds it by its SQL, SQLite holds a prepared
// statement with its text, and its name stands at the expected place. The first two show that
// opening alone prepared it, because no component method is called before the checks.
TEST(LabelStatementBlocks, EveryStatementIsPreparedAtTheScannersOpenInItsOrder) {
    TTempFolder folder;
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionWalJournal));
    database->OpenAndMarkOpen(FreshLibrary(folder), {});

    // Holds the texts of the statements alive on the connection. It serves for lookup only and
    // says nothing about the order of preparation; the order is checked on the definitions below.
    std::set<std::string> prepared;
    sqlite3 *connection = database->GetConnection()->GetConnection();
    // Passing null asks SQLite for the first statement of the connection, and a null result ends
    // the walk. The text is copied into the set, so the later checks do not depend on the
    // statement handles.
    for (sqlite3_stmt *statement = sqlite3_next_stmt(connection, nullptr); statement;
         statement = sqlite3_next_stmt(connection, statement))
        prepared.insert(sqlite3_sql(statement));
    for (const TComponentStatements &component : LabelComponentStatements()) {
        std::vector<std::string> names;
        for (const TStatementDef &definition : component.mDefinitions) {
            names.push_back(definition.mName);
            // The registry is searched by the bare SQL, without the name comment that the prepared
            // text carries.
            EXPECT_TRUE(TDatabaseControl::FindStatement(database->GetRegistry(), definition.mSql)) << definition.mName;
            EXPECT_TRUE(prepared.count("/*" + std::string(definition.mName) + "*/" + definition.mSql))
                << definition.mName;
        }
        // Compared once per component after its definitions are collected, so that a failure shows
        // both complete lists side by side.
        EXPECT_EQ(names, component.mOrder) << component.mComponent;
    }
}

TEST(LabelStatementBlocks, ComponentsHearOfTheDatabaseInTheHookOrder) {
    // The database is never opened: the component list is already filled by construction. The
    // comparison is by address, so each entry has to be the very object that the getter returns,
    // at the same position. A new component needs its place in this list too.
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    // clang-format off
    const std::vector<IDatabaseComponent *> expected = {
        &database->GetMetadataComponent(),
        &database->GetCleanupComponent(),
        &database->GetSoundsLabelComponent(),
        &database->GetDevicesLabelComponent(),
        &database->GetByFileTypeLabelComponent(),
        &database->GetCrateComponent(),
        &database->GetTemplatesLabelComponent(),
        &database->GetMatchFilesComponent(),
        &database->GetKxdLabelComponent(),
        &database->GetKxdCommonComponent(),
        &database->GetDrumsLabelComponent(),
        &database->GetPluginsLabelComponent(),
        &database->GetPluginsScanComponent(),
        &database->GetFetchUserFolderComponent(),
        &database->GetOptimizerStatsComponent(),
        &database->GetColorsLabelComponent(),
        &database->GetImportExportComponent(),
        &database->GetPackLabelComponent(),
        &database->GetSoundAnalysisComponent(),
    };
    // clang-format on
    EXPECT_EQ(database->GetComponents(), expected);
}

// INDEXED BY makes the index part of the statement: without it the scanner's open cannot prepare the
// children lists and fails rather than open a library the browser cannot read.
TEST(LabelStatementBlocks, OpenFailsWhenAStatementDoesNotPrepare) {
    TTempFolder folder;
    // The library is first made whole and closed, so the index dropped next is the only thing that
    // differs from a file that opens.
    const std::u16string library = FreshLibrary(folder);
    SRawExecute(folder.File("lib.db"), "DROP INDEX ancestors_ancestor_id");
    // The capture has to start before the open, because the messages are written while the
    // statements are being prepared.
    zorvant::testing::LogCapture log;
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionWalJournal));
    // One statement that cannot be prepared is enough to fail the whole open. The exception must
    // also leave the object closed, so that IsOpen() does not report a half-prepared library as
    // usable.
    EXPECT_THROW(database->OpenAndMarkOpen(library, {}), TException);
    EXPECT_FALSE(database->IsOpen());
    // The first message carries SQLite's own reason. The second shows the start of the rejected
    // text, where the name comment tells which statement it was.
    EXPECT_TRUE(log.contains("Registry: Failed: no such index: ancestors_ancestor_id")) << log.lines();
    EXPECT_TRUE(log.contains("Registry: Bad stmt: /*KAllChildrenHotSwapByDeviceTypeQuery*/")) << log.lines();
}

// The two outcomes can be told apart only because the library is empty: a search finds nothing and
// gives an empty list, while a pattern that is too narrow is ignored and gives the full list. With
// matching content in the library, both could return the same folders.
TEST(LabelStatementBlocks, OnlyAPatternWiderThanTwoColumnsSearches) {
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    database->OpenInMemory();
    // The order counts, as the vectors are compared element by element.
    const std::vector<TString> allTagFolders = {TString("Vexa Instrument"), TString("Vexa Audio Effect"),
                                                TString("Vexa MIDI Effect")};
    // Without a search the Vexa label shows its three tag folders; a search of the empty library finds none.
    const struct {
        // UTF-8 text, measured by display width and not by bytes or characters. One ideograph
        // takes three bytes but only two columns, so it does not search; counting bytes would get
        // this wrong. Two ideographs are only two characters but four columns wide, so they do
        // search; counting characters would get that wrong. In plain letters the limit lies
        // between "ab" and "abc".
        std::string mPattern;
        bool mSearches;
    } cases[] = {
        {"", false},
        {"ab", false},
        {"abc", true},
        {"\xe6\xbc\xa2", false}, // one ideograph: two columns
        {"\xe6\xbc\xa2\xe5\xad\x97", true},
        {"abcdefghi", true}, // more than eight bytes
    };
    // The pattern is printed on failure, since the loop variable is not part of the compared
    // values.
    for (const auto &c : cases)
        EXPECT_EQ(database->GetKxdLabelComponent().CountTagFolders(c.mPattern, {}),
                  c.mSearches ? std::vector<TString>() : allTagFolders)
            << c.mPattern;
}

} // namespace
