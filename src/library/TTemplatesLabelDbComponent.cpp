/*
 * Lists the sets below a templates folder, with or without a search. The SQL first collects the
 * ids of the folders of type 'tmpl', then keeps the files of type 'xos-' that have one of them
 * among their ancestors, at any depth, and that lie in a place. AllSongsFromProjectTemplates reads
 * the rows of the statement that SBindAllSongsFromProjectTemplatesQuery has chosen.
 */
#include "library/TTemplatesLabelDbComponent.h"

#include "library/FileDataReaders.h"
#include "library/LabelQueries.h"
#include "library/LabelStatementBlocks.h"
#include "library/TFileDatabase.h"

// clang-format off
// file_type is an integer column: the templates folder's type is compared as its four-character id.
#define SONGS_FROM_TEMPLATES                                                                                           \
    "WITH templ_folder_ids(file_id) AS (SELECT f.file_id FROM files AS f WHERE file_type = str2fourcc('tmpl'))"        \
    " SELECT " ZRV_SQL_FILE_ROW_DIRECT " FROM files AS f"                                                              \
    " WHERE f.file_type = str2fourcc('xos-')"                                                                          \
    " AND f.file_id IN (SELECT file_id FROM ancestors WHERE ancestor_id IN templ_folder_ids)"                          \
    " AND " ZRV_SQL_IN_A_PLACE("f")

// The search is one more AND at the end of the shared text, so it can only narrow the plain
// result.
const char KAllSongsFromProjectTemplatesFilteredQuery[] =
    SONGS_FROM_TEMPLATES " AND " ZRV_SQL_SEARCH_MATCH("f", ":pattern");
const char KAllSongsFromProjectTemplatesQuery[] = SONGS_FROM_TEMPLATES;
// clang-format on

namespace {

// Both StatementDefinitions and RegisterStatements use this table; a statement left out of it
// would be missing from both.
constexpr TStatementDef kStatements[] = {
    {"KAllSongsFromProjectTemplatesFilteredQuery", KAllSongsFromProjectTemplatesFilteredQuery},
    {"KAllSongsFromProjectTemplatesQuery", KAllSongsFromProjectTemplatesQuery},
};

} // namespace

std::span<const TStatementDef> TTemplatesLabelDbComponent::StatementDefinitions() { return kStatements; }

void TTemplatesLabelDbComponent::RegisterStatements() { SRegisterStatements(*mDatabase, kStatements); }

std::vector<TFileData> TTemplatesLabelDbComponent::AllSongsFromProjectTemplates(const std::string &pattern) {
    return SQueryToFileDataVector(SBindAllSongsFromProjectTemplatesQuery(*mDatabase, pattern));
}

TDbStatementRef SBindAllSongsFromProjectTemplatesQuery(TFileDatabase &database, const std::string &pattern) {
    // The searching text comes first and the plain one second; swapping them would apply the
    // search in the wrong case.
    return SPatternStatement(database, pattern, KAllSongsFromProjectTemplatesFilteredQuery,
                             KAllSongsFromProjectTemplatesQuery);
}
