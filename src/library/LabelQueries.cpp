/*
 * Hands statement definitions to the registry and fetches statements by their SQL, choosing the
 * search or the plain form by the width of the pattern.
 */
#include "library/LabelQueries.h"

#include "library/FileRecordStatements.h"
#include "shared/database/TextDisplayWidth.h"

void SRegisterStatements(TDatabaseControl &database, std::span<const TStatementDef> definitions) {
    for (const TStatementDef &definition : definitions)
        TDatabaseControl::RegisterStatement(database.GetRegistry(), definition);
}

TDbStatementRef SPatternStatement(TDatabaseControl &database, const std::string &pattern, const char *searchSql,
                                  const char *plainSql) {
    // An empty pattern ends here too, so a caller can pass the search text without a test of its
    // own.
    if (!SIsWiderThanTwoColumns(pattern))
        return SRegisteredStatement(database, plainSql);
    TDbStatementRef query = SRegisteredStatement(database, searchSql);
    query->BindText(":pattern", pattern);
    return query;
}
