#pragma once
// TTemplatesLabelDbComponent: the browser's templates: the host sets that lie below a templates folder
// ('tmpl') in the library's places.

#include "library/TDatabaseControl.h"
#include "library/TFileData.h"

#include <span>
#include <string>
#include <vector>

class TFileDatabase;

extern const char KAllSongsFromProjectTemplatesFilteredQuery[];
extern const char KAllSongsFromProjectTemplatesQuery[];

class TTemplatesLabelDbComponent final : public TNoopDatabaseComponent {
public:
    explicit TTemplatesLabelDbComponent(TFileDatabase *database) : mDatabase(database) {}

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;

    // The search pattern is a UTF-8 full-text expression; one of at most two columns does not search.
    std::vector<TFileData> AllSongsFromProjectTemplates(const std::string &pattern);

private:
    TFileDatabase *mDatabase;
};

// Binds the statement the pattern chooses and hands it over without running it.
TDbStatementRef SBindAllSongsFromProjectTemplatesQuery(TFileDatabase &database, const std::string &pattern);
