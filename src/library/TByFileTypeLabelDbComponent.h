#pragma once
// TByFileTypeLabelDbComponent: the browser's lists by file kind: every visible file or folder below the
// library roots whose file kind shares a bit with a mask.

#include "library/TDatabaseControl.h"
#include "library/TFileData.h"

#include <span>
#include <string>
#include <vector>

class TFileDatabase;

extern const char KAllFilesOrFoldersForMaskFilteredQuery[];
extern const char KAllFilesOrFoldersForMaskQuery[];

class TByFileTypeLabelDbComponent final : public TNoopDatabaseComponent {
public:
    explicit TByFileTypeLabelDbComponent(TFileDatabase *database) : mDatabase(database) {}

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;

    // The search pattern is a UTF-8 full-text expression; one of at most two columns does not search.
    // A search lists an entry below two library roots twice.
    std::vector<TFileData> AllFilesOrFoldersForMask(const std::string &pattern, std::int32_t fileKindMask);

private:
    TFileDatabase *mDatabase;
};

// Binds the statement its arguments choose and hands it over without running it.
TDbStatementRef SBindAllFilesOrFoldersForMaskQuery(TFileDatabase &database, const std::string &pattern,
                                                   std::int32_t fileKindMask);
