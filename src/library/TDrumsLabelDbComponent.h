#pragma once
// TDrumsLabelDbComponent: the browser's drums view: the presets of the drum-group device, its bare
// entry in the core library, the drum virtual folders (group 3) with their content, and the one label
// "Drum Hits" shown while those folders hold anything. A drum virtual folder holds instrument-kit
// presets, instrument presets and samples of the library folders named after its patterns; during a
// hot-swap the view keeps what the target can take.

#include "library/TDatabaseControl.h"
#include "library/TFileData.h"
#include "library/THotSwapFilter.h"

#include <span>
#include <string>
#include <vector>

class TFileDatabase;

extern const char KAllDrumKitsQuery[];
extern const char KAllDrumKits_FilterSearchQuery[];
extern const char KBareDrumKitFromCoreLibraryQuery[];
extern const char KBareDrumKitFromCoreLibraryWithSearchQuery[];
extern const char KDoVirtualFoldersExistForAudioFilesQuery[];
extern const char KDoVirtualFoldersExistForAudioFilesWithSearchQuery[];
extern const char KDoVirtualFoldersExistQuery[];
extern const char KDoVirtualFoldersExistWithSearchQuery[];
extern const char KFindFilesInFolderForHotSwapSamplesQuery[];
extern const char KFindFilesInFolderForHotSwapSamplesWithSearchQuery[];
extern const char KFindFilesInVirtualFolderQuery[];
extern const char KFindFilesInVirtualFolderWithSearchQuery[];
extern const char KFindVirtualFoldersForSamplesQuery[];
extern const char KFindVirtualFoldersForSamplesWithSearchQuery[];
extern const char KFindVirtualFoldersQuery[];
extern const char KFindVirtualFoldersWithSearchQuery[];

class TDrumsLabelDbComponent final : public TNoopDatabaseComponent {
public:
    explicit TDrumsLabelDbComponent(TFileDatabase *database) : mDatabase(database) {}

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;

    // Search patterns are UTF-8 full-text expressions; one of at most two columns does not search.
    std::vector<TFileData> AllDrumKits(const std::string &pattern, const THotSwapFilter &filter);
    std::vector<TFileData> BareDrumKitFromCoreLibrary(const std::string &pattern, const THotSwapFilter &filter);
    // Empty, or the one label "Drum Hits".
    std::vector<TString> DoVirtualFoldersExist(const std::string &pattern, const THotSwapFilter &filter);
    std::vector<TString> FindVirtualFolders(const std::string &pattern, const THotSwapFilter &filter);
    std::vector<TFileData> FindFilesInVirtualFolder(const TString &virtualFolder, const std::string &pattern,
                                                    const THotSwapFilter &filter);

private:
    TFileDatabase *mDatabase;
};

// Each binds the statement with the drums view's fixed values (and the pattern of a search) and hands
// it over without running it. The two that take a statement are given the search or the plain form.
TDbStatementRef SBindFilesInFolderForHotSwapSamplesQuery(TFileDatabase &database, const std::string &pattern,
                                                         const TString &virtualFolder);
TDbStatementRef SBindVirtualFolderFilesQuery(TFileDatabase &database, const std::string &pattern,
                                             const TString &virtualFolder, const char *sql);
TDbStatementRef SBindVirtualFoldersForSamplesQuery(TFileDatabase &database, const std::string &pattern);
TDbStatementRef SBindVirtualFoldersExistForAudioFilesQuery(TFileDatabase &database, const std::string &pattern);
TDbStatementRef SBindVirtualFoldersQuery(TFileDatabase &database, const std::string &pattern, const char *sql);
