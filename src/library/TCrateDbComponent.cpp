/*
 * Lists the items two levels below a folder by choosing one of three SQL statements and binding
 * the folder's id and a mask of file kinds to it. A search text wider than two columns takes the
 * search statement, with or without a hot-swap filter. With a narrower text, which is ignored, the
 * filter decides between the plain and the hot-swap statement.
 */
#include "library/TCrateDbComponent.h"

#include "library/FileDataReaders.h"
#include "library/FileRecordStatements.h"
#include "library/LabelQueries.h"
#include "library/LabelStatementBlocks.h"
#include "library/TFileDatabase.h"
#include "shared/database/TextDisplayWidth.h"

// clang-format off
#define GRANDCHILDREN                                                                                                  \
    " FROM files AS f WHERE f.parent_id IN (SELECT file_id FROM files WHERE parent_id = :grandparentid) "              \
    "AND " ZRV_SQL_IN_TREE("f")

// Keeps an item whose own kind shares a bit with the mask, or one that stands above such a file,
// so that folders leading to a candidate stay visible. With mask 4, a file of kind 5 passes (5 & 4
// = 4) and so do its ancestors among the grandchildren. SQLite binds & tighter than = and <>,
// unlike C, so the tests need no brackets.
const char KAllGrandChildrenHotSwapQuery[] =
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT "   FROM files f  WHERE f.parent_id IN (SELECT file_id FROM files WHERE "
    "parent_id = :grandparentid)    AND f.flags & 2 = 2    AND (f.file_kind & :filekind <> 0         OR f.file_id IN "
    "(SELECT a.ancestor_id                            FROM files f                                 INNER JOIN "
    "ancestors a ON (f.file_id = a.file_id)                           WHERE f.file_kind & :filekind <> 0))";

// A folder that matches and also holds a match can come from both halves. UNION merges rows that
// are equal in every column, so it cannot join a direct and an indirect row by itself.
const char KAllGrandChildrenSearchQuery[] = ZRV_SQL_GROUPED_ROWS_HEAD
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT GRANDCHILDREN " AND " ZRV_SQL_SEARCH_MATCH("f", ":searchstring")
        " AND f.file_kind & :filekind <> 0"
    // A folder above something that matches and is of the kinds, whatever that item's flags.
    " UNION SELECT " ZRV_SQL_FILE_ROW_INDIRECT GRANDCHILDREN " AND " ZRV_SQL_FOLDER("f")
        " AND f.file_id IN (SELECT a.ancestor_id FROM files AS d INNER JOIN ancestors AS a ON (d.file_id = a.file_id)"
        " WHERE " ZRV_SQL_SEARCH_MATCH("d", ":searchstring") " AND d.file_kind & :filekind <> 0)"
    ZRV_SQL_GROUPED_ROWS_TAIL;

const char KAllGrandChildrenWithFileDataQuery[] =
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT "   FROM files f  WHERE f.parent_id IN (SELECT file_id FROM files WHERE "
    "parent_id = :grandparentid)    AND f.flags & 2 = 2    AND f.file_kind & :filekind <> 0 ";
// clang-format on

namespace {

constexpr TStatementDef kStatements[] = {
    {"KAllGrandChildrenHotSwapQuery", KAllGrandChildrenHotSwapQuery},
    {"KAllGrandChildrenSearchQuery", KAllGrandChildrenSearchQuery},
    {"KAllGrandChildrenWithFileDataQuery", KAllGrandChildrenWithFileDataQuery},
};

} // namespace

std::span<const TStatementDef> TCrateDbComponent::StatementDefinitions() { return kStatements; }

void TCrateDbComponent::RegisterStatements() { SRegisterStatements(*mDatabase, kStatements); }

std::vector<TFileData> TCrateDbComponent::AllGrandChildren(std::int32_t grandparentId, const std::string &text,
                                                           const THotSwapFilter &filter) {
    if (grandparentId <= 0)
        return {};
    const bool wide = SIsWiderThanTwoColumns(text);
    std::int32_t fileKinds = KAllFileKinds;
    // A filter passes if its kind is kFileKind or its value is kInstrument; it empties the list
    // when both tests fail.
    if (!filter.IsEmpty()) {
        if (filter.mKind != THotSwapFilter::kFileKind && filter.mValue != THotSwapFilter::kInstrument)
            return {};
        fileKinds = filter.mFileKindMask;
    }
    const char *sql = wide ? KAllGrandChildrenSearchQuery
                           : (filter.IsEmpty() ? KAllGrandChildrenWithFileDataQuery : KAllGrandChildrenHotSwapQuery);
    TDbStatementRef query = SRegisteredStatement(*mDatabase, sql);
    // The other two statements have no :searchstring parameter.
    if (wide)
        query->BindText(":searchstring", text);
    query->BindInt(":grandparentid", grandparentId).BindInt(":filekind", fileKinds);
    return SQueryToFileDataVector(query);
}
