/*
 * Lists visible files and folders below the library roots by file kind, with or without a text
 * search. The binder lets the pattern choose between two SQL texts and sets the kind mask; the
 * component then steps the bound statement into records.
 */
#include "library/TByFileTypeLabelDbComponent.h"

#include "library/FileDataReaders.h"
#include "library/LabelQueries.h"
#include "library/LabelStatementBlocks.h"
#include "library/TFileDatabase.h"

// clang-format off
#define OF_THE_KINDS " AND " ZRV_SQL_VISIBLE("f") " AND f.file_kind & :filekind <> 0"

// The join with the roots table yields a row per match in it, which is how a search can list an
// entry twice. The other text tests a condition on f instead and yields one row per file.
const char KAllFilesOrFoldersForMaskFilteredQuery[] =
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT " FROM files AS f"
    " INNER JOIN search_aggregation AS sa ON (f.aggr_id = sa.rowid)"
    " INNER JOIN " ZRV_SQL_BELOW_ROOTS_TABLE(ZRV_SQL_LIBRARY_ROOTS) " AS an ON (f.file_id = an.file_id)"
    " WHERE sys MATCH :pattern" OF_THE_KINDS;
const char KAllFilesOrFoldersForMaskQuery[] =
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT " FROM files AS f"
    " WHERE " ZRV_SQL_BELOW_ROOTS("f", ZRV_SQL_LIBRARY_ROOTS) OF_THE_KINDS;
// clang-format on

namespace {

constexpr TStatementDef kStatements[] = {
    {"KAllFilesOrFoldersForMaskFilteredQuery", KAllFilesOrFoldersForMaskFilteredQuery},
    {"KAllFilesOrFoldersForMaskQuery", KAllFilesOrFoldersForMaskQuery},
};

} // namespace

std::span<const TStatementDef> TByFileTypeLabelDbComponent::StatementDefinitions() { return kStatements; }

void TByFileTypeLabelDbComponent::RegisterStatements() { SRegisterStatements(*mDatabase, kStatements); }

std::vector<TFileData> TByFileTypeLabelDbComponent::AllFilesOrFoldersForMask(const std::string &pattern,
                                                                             std::int32_t fileKindMask) {
    return SQueryToFileDataVector(SBindAllFilesOrFoldersForMaskQuery(*mDatabase, pattern, fileKindMask));
}

TDbStatementRef SBindAllFilesOrFoldersForMaskQuery(TFileDatabase &database, const std::string &pattern,
                                                   std::int32_t fileKindMask) {
    TDbStatementRef query =
        SPatternStatement(database, pattern, KAllFilesOrFoldersForMaskFilteredQuery, KAllFilesOrFoldersForMaskQuery);
    // Both texts take this parameter, so it is bound after the choice. A mask of 0 shares no bit
    // with a file kind and gives an empty list.
    query->BindInt(":filekind", fileKindMask);
    return query;
}
