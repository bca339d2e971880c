#pragma once
// TSoundsLabelDbComponent: the sounds label of the browser. Its tag folders are the virtual folders of
// the sounds group; a tag folder lists the instrument presets that lie in library folders named after
// one of its patterns. Drum kits are no sounds: the drum-group device's presets never show.

#include "library/TDatabaseControl.h"
#include "library/TFileData.h"
#include "library/THotSwapFilter.h"

#include <span>
#include <string>
#include <vector>

class TFileDatabase;

extern const char KFindSoundsFilesForTagFolder[];
extern const char KFindSoundsFilesForTagFolder_FilterSearchQuery[];
extern const char KFindSoundsTagFoldersQuery[];
extern const char KFindSoundsTagFolders_FilterSearchQuery[];

class TSoundsLabelDbComponent final : public TNoopDatabaseComponent {
public:
    explicit TSoundsLabelDbComponent(TFileDatabase *database) : mDatabase(database) {}

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;

    // Search patterns are UTF-8 full-text expressions; one of at most two columns does not search.
    // Only an instrument target (or none, or kind 3) has tag folders to show.
    std::vector<TString> FindTagFolders(const std::string &pattern, const THotSwapFilter &filter);
    std::vector<TFileData> FindFilesForTagFolder(const TString &tagFolder, const std::string &pattern);

private:
    TFileDatabase *mDatabase;
};

// Binds the statement its arguments choose and hands it over without running it.
TDbStatementRef SBindSoundsFilesForTagFolderQuery(TFileDatabase &database, const TString &tagFolder,
                                                  const std::string &pattern);
