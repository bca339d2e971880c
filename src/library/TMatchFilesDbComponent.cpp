/*
 * Lists the children of one library folder from the database, narrowed by a search text and a
 * hot-swap filter. The macros build the SQL from shared fragments, and the resulting statements
 * are registered before the binders fetch them. AllChildren picks a binder by whether the filter
 * is empty and the text is wide enough to search; both hot-swap binders go through BindHotSwap,
 * which picks the statement by filter kind and fills in just the parameters that statement has.
 * The bound query is then read into file records. Parameter names in the macros and in the binders
 * must stay in step.
 */
#include "library/TMatchFilesDbComponent.h"

#include "library/FileDataReaders.h"
#include "library/FileRecordStatements.h"
#include "library/LabelQueries.h"
#include "library/LabelStatementBlocks.h"
#include "library/TFileDatabase.h"
#include "shared/database/TextDisplayWidth.h"

// clang-format off
// The visible children of :fileid.
#define CHILDREN " FROM files AS f WHERE f.parent_id = :fileid AND " ZRV_SQL_IN_TREE("f")
#define SEARCHED(x) ZRV_SQL_SEARCH_MATCH(x, ":searchstring")
// Goes by the file's device-type metadata value, which is why :devicetype is bound as a category
// name and not as a number.
#define DEVICE_TYPE(x) x ".file_id IN " ZRV_SQL_FILES_WITH_VALUE("device-type", ":devicetype")
// In SQLite & binds tighter than <>, unlike in C++, so no parentheses are needed. One shared bit
// is enough: a kind of 4 passes a mask of 6, a kind of 1 does not, and a kind of 0 passes no mask
// at all.
#define FILE_KIND(x) x ".file_kind & :filekind <> 0"
// The outer parentheses matter: callers append further AND tests, which would otherwise bind to
// the file-kind half alone.
#define DEVICE_TYPE_OR_FILE_KIND(x) "(" DEVICE_TYPE(x) " OR " FILE_KIND(x) ")"
// Drops a file when either its type value is the drum kit name or its device-folder value is the
// drum kit device id. A file with neither entry stays in.
#define NO_DRUM_GROUP(x)                                                                                               \
    x ".file_id NOT IN (SELECT md.file_id FROM metadata AS md INNER JOIN metadata_values AS mv ON (md.value_id = "     \
      "mv.id) WHERE (md.key = metadatakeyid('type') AND mv.value = " ZRV_SQL_DRUM_KIT_NAME                             \
      ") OR (md.key = metadatakeyid('device-folder') AND mv.value = " ZRV_SQL_DRUM_KIT_DEVICE_ID "))"
// Something visible below x (as d) passes the test.
#define HAS_DESCENDANT(x, index, test)                                                                                 \
    "EXISTS (SELECT 1 FROM ancestors AS a" index " INNER JOIN files AS d ON (d.file_id = a.file_id) WHERE "            \
    "a.ancestor_id = " x ".file_id AND " ZRV_SQL_IN_TREE("d") " AND " test ")"
// INDEXED BY is a demand, not a hint: SQLite refuses to prepare the statement when the named index
// is missing or unusable. Renaming or dropping that index therefore breaks the statements that use
// this; those passing "" leave the choice to the planner.
#define BY_ANCESTOR_INDEX " INDEXED BY ancestors_ancestor_id"
// A descendant d, or d's parent, matches the search.
#define DESCENDANT_OR_PARENT_SEARCHED                                                                                  \
    "(" SEARCHED("d") " OR d.parent_id IN (SELECT dp.file_id FROM files AS dp WHERE " SEARCHED("dp") "))"
// Searches through the joined search_aggregation row of the child itself, so it finds no child by
// what lies below it. It already holds the WHERE clause, so callers go on with AND.
#define CHILDREN_SEARCHED_JOIN                                                                                         \
    " FROM files AS f INNER JOIN search_aggregation AS sa ON (f.aggr_id = sa.rowid) WHERE f.parent_id = :fileid "      \
    "AND " ZRV_SQL_IN_TREE("f") " AND sys MATCH :searchstring"

// Each statement lists children of :fileid; a branch per line.
const char KAllChildrenHotSwapByDeviceTypeAndSearchQuery[] = ZRV_SQL_GROUPED_ROWS_HEAD
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT CHILDREN_SEARCHED_JOIN
        " AND (" DEVICE_TYPE("f") " OR " HAS_DESCENDANT("f", "", DEVICE_TYPE("d")) ")"
    " UNION SELECT " ZRV_SQL_FILE_ROW_INDIRECT CHILDREN
        " AND " HAS_DESCENDANT("f", "", DEVICE_TYPE("d") " AND " DESCENDANT_OR_PARENT_SEARCHED)
    ZRV_SQL_GROUPED_ROWS_TAIL;

// Both branches select the same direct row form, so UNION folds a child that fits and also holds
// something fitting into one row.
const char KAllChildrenHotSwapByDeviceTypeQuery[] =
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT CHILDREN " AND " DEVICE_TYPE("f")
    " UNION SELECT " ZRV_SQL_FILE_ROW_DIRECT CHILDREN " AND " HAS_DESCENDANT("f", BY_ANCESTOR_INDEX, DEVICE_TYPE("d"));

// The second branch makes a matching folder a direct match when something of the wanted kinds lies
// below it, even if the folder itself is of another kind. The third lists folders found only
// through their contents. Searching "bass", a folder holding Bass/lead is listed when lead is of a
// wanted kind, although neither the folder nor lead matches the text.
const char KAllChildrenHotSwapByFileTypeAndSearchQuery[] = ZRV_SQL_GROUPED_ROWS_HEAD
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT CHILDREN " AND " SEARCHED("f") " AND " FILE_KIND("f")
    " UNION SELECT " ZRV_SQL_FILE_ROW_DIRECT CHILDREN " AND " ZRV_SQL_FOLDER("f") " AND " SEARCHED("f")
        " AND " HAS_DESCENDANT("f", BY_ANCESTOR_INDEX, FILE_KIND("d"))
    " UNION SELECT " ZRV_SQL_FILE_ROW_INDIRECT CHILDREN
        " AND (" HAS_DESCENDANT("f", BY_ANCESTOR_INDEX, SEARCHED("d") " AND " FILE_KIND("d"))
        // A matching folder below, whatever its own flags, that holds something of the kinds.
        " OR EXISTS (SELECT 1 FROM ancestors AS ae" BY_ANCESTOR_INDEX
            " INNER JOIN files AS e ON (e.file_id = ae.file_id)"
            " WHERE ae.ancestor_id = f.file_id AND " ZRV_SQL_FOLDER("e") " AND " SEARCHED("e")
            " AND " HAS_DESCENDANT("e", BY_ANCESTOR_INDEX, FILE_KIND("d")) "))"
    ZRV_SQL_GROUPED_ROWS_TAIL;

const char KAllChildrenHotSwapByFileTypeQuery[] =
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT CHILDREN " AND " FILE_KIND("f")
    " UNION SELECT " ZRV_SQL_FILE_ROW_DIRECT CHILDREN " AND " HAS_DESCENDANT("f", "", FILE_KIND("d"));

// The text, the type or kind and the drum-group test must all hold for the same file, either the
// child or one descendant. A matching folder name does not bring in its contents here.
const char KAllChildrenHotSwapChainInRackAndSearchQuery[] = ZRV_SQL_GROUPED_ROWS_HEAD
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT CHILDREN " AND " SEARCHED("f")
        " AND " DEVICE_TYPE_OR_FILE_KIND("f") " AND " NO_DRUM_GROUP("f")
    " UNION SELECT " ZRV_SQL_FILE_ROW_INDIRECT CHILDREN " AND " HAS_DESCENDANT("f", BY_ANCESTOR_INDEX,
        SEARCHED("d") " AND " DEVICE_TYPE_OR_FILE_KIND("d") " AND " NO_DRUM_GROUP("d"))
    ZRV_SQL_GROUPED_ROWS_TAIL;

const char KAllChildrenHotSwapChainInRackQuery[] =
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT CHILDREN " AND " DEVICE_TYPE_OR_FILE_KIND("f") " AND " NO_DRUM_GROUP("f")
    " UNION SELECT " ZRV_SQL_FILE_ROW_DIRECT CHILDREN
        " AND " HAS_DESCENDANT("f", "", DEVICE_TYPE_OR_FILE_KIND("d") " AND " NO_DRUM_GROUP("d"));

// A child matching the text is kept when it, or something below it, fits. Otherwise a fitting
// descendant must match the text itself or have a matching parent; the test looks one level up
// only, so a match two levels above the descendant does not count.
const char KAllChildrenHotSwapInstrumentAndSearchQuery[] = ZRV_SQL_GROUPED_ROWS_HEAD
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT CHILDREN_SEARCHED_JOIN
        " AND (" DEVICE_TYPE_OR_FILE_KIND("f") " OR " HAS_DESCENDANT("f", "", DEVICE_TYPE_OR_FILE_KIND("d")) ")"
    " UNION SELECT " ZRV_SQL_FILE_ROW_INDIRECT CHILDREN
        " AND " HAS_DESCENDANT("f", "", DEVICE_TYPE_OR_FILE_KIND("d") " AND " DESCENDANT_OR_PARENT_SEARCHED)
    ZRV_SQL_GROUPED_ROWS_TAIL;

const char KAllChildrenHotSwapInstrumentQuery[] =
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT CHILDREN " AND " DEVICE_TYPE_OR_FILE_KIND("f")
    " UNION SELECT " ZRV_SQL_FILE_ROW_DIRECT CHILDREN
        " AND " HAS_DESCENDANT("f", BY_ANCESTOR_INDEX, DEVICE_TYPE_OR_FILE_KIND("d"));

// A folder has no branch of its own here: to be a direct match it must match the text and share a
// bit with the mask, like a file. Otherwise it needs a single descendant that does both.
const char KAllChildrenSearchQuery[] = ZRV_SQL_GROUPED_ROWS_HEAD
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT CHILDREN " AND " SEARCHED("f") " AND " FILE_KIND("f")
    " UNION SELECT " ZRV_SQL_FILE_ROW_INDIRECT CHILDREN
        " AND " HAS_DESCENDANT("f", BY_ANCESTOR_INDEX, SEARCHED("d") " AND " FILE_KIND("d"))
    ZRV_SQL_GROUPED_ROWS_TAIL;

// The flag test reads as (f.flags & 2) = 2, since & binds first in SQLite.
const char KAllChildrenWithFileDataQuery[] =
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT "   FROM files AS f WHERE f.parent_id = :fileid   AND f.flags & 2 = 2    AND "
    "f.file_kind & :filekind <> 0";
// clang-format on

namespace {

// Every statement the binders below can choose has to be in this table, because RegisterStatements
// registers nothing else.
constexpr TStatementDef kStatements[] = {
    {"KAllChildrenHotSwapByDeviceTypeAndSearchQuery", KAllChildrenHotSwapByDeviceTypeAndSearchQuery},
    {"KAllChildrenHotSwapByDeviceTypeQuery", KAllChildrenHotSwapByDeviceTypeQuery},
    {"KAllChildrenHotSwapByFileTypeAndSearchQuery", KAllChildrenHotSwapByFileTypeAndSearchQuery},
    {"KAllChildrenHotSwapByFileTypeQuery", KAllChildrenHotSwapByFileTypeQuery},
    {"KAllChildrenHotSwapChainInRackAndSearchQuery", KAllChildrenHotSwapChainInRackAndSearchQuery},
    {"KAllChildrenHotSwapChainInRackQuery", KAllChildrenHotSwapChainInRackQuery},
    {"KAllChildrenHotSwapInstrumentAndSearchQuery", KAllChildrenHotSwapInstrumentAndSearchQuery},
    {"KAllChildrenHotSwapInstrumentQuery", KAllChildrenHotSwapInstrumentQuery},
    {"KAllChildrenSearchQuery", KAllChildrenSearchQuery},
    {"KAllChildrenWithFileDataQuery", KAllChildrenWithFileDataQuery},
};

// The statement of the filter's kind, its search form when searching; none for a kind without one.
const char *HotSwapStatement(const THotSwapFilter &filter, bool search) {
    switch (filter.mKind) {
    case THotSwapFilter::kDevice:
        // The instrument value has to be singled out before the general return: its statements
        // also accept files by kind, where the others go by device type alone.
        if (filter.mValue == THotSwapFilter::kInstrument)
            return search ? KAllChildrenHotSwapInstrumentAndSearchQuery : KAllChildrenHotSwapInstrumentQuery;
        return search ? KAllChildrenHotSwapByDeviceTypeAndSearchQuery : KAllChildrenHotSwapByDeviceTypeQuery;
    case THotSwapFilter::kChainInRack:
        return search ? KAllChildrenHotSwapChainInRackAndSearchQuery : KAllChildrenHotSwapChainInRackQuery;
    case THotSwapFilter::kFileKind:
    case THotSwapFilter::kFileKindOther:
        return search ? KAllChildrenHotSwapByFileTypeAndSearchQuery : KAllChildrenHotSwapByFileTypeQuery;
    // The null travels on as an empty statement reference from BindHotSwap and ends as an empty
    // list in AllChildren.
    default:
        return nullptr;
    }
}

// Only the device-type statements leave the mask out.
bool BindsFileKind(const char *sql) {
    // Compares addresses, not text. That works because HotSwapStatement returns the statement
    // arrays themselves; a copy of the SQL would not be recognised.
    return sql != KAllChildrenHotSwapByDeviceTypeQuery && sql != KAllChildrenHotSwapByDeviceTypeAndSearchQuery;
}

// A null text asks for the plain form. An empty but non-null text still picks the search form, so
// the decision whether to search belongs to the caller.
TDbStatementRef BindHotSwap(TFileDatabase &database, std::int32_t folderId, const THotSwapFilter &filter,
                            const std::string *text) {
    const char *sql = HotSwapStatement(filter, text != nullptr);
    if (sql == nullptr)
        return {};
    TDbStatementRef query = SRegisteredStatement(database, sql);
    // The file-kind statements have no :devicetype parameter, so it is bound for these two kinds
    // only.
    if (filter.mKind == THotSwapFilter::kDevice || filter.mKind == THotSwapFilter::kChainInRack)
        query->BindText(":devicetype", SDeviceCategoryName(filter.mValue));
    query->BindInt(":fileid", folderId);
    if (BindsFileKind(sql))
        query->BindInt(":filekind", filter.mFileKindMask);
    if (text != nullptr)
        query->BindText(":searchstring", *text);
    return query;
}

} // namespace

std::span<const TStatementDef> TMatchFilesDbComponent::StatementDefinitions() { return kStatements; }

void TMatchFilesDbComponent::RegisterStatements() { SRegisterStatements(*mDatabase, kStatements); }

std::vector<TFileData> TMatchFilesDbComponent::AllChildren(std::int32_t folderId, const std::string &text,
                                                           const THotSwapFilter &filter) {
    // "ab" is two columns wide and lists the folder without searching, while "abc" is searched. A
    // short text is dropped entirely and does not narrow the list.
    const bool wide = SIsWiderThanTwoColumns(text);
    TDbStatementRef query;
    if (filter.IsEmpty())
        query = wide ? SBindAllChildrenSearchQuery(*mDatabase, folderId, text)
                     : SBindAllChildrenWithFileDataQuery(*mDatabase, folderId);
    else
        query = wide ? SBindAllChildrenHotSwapSearchQuery(*mDatabase, folderId, text, filter)
                     : SBindAllChildrenHotSwapQuery(*mDatabase, folderId, filter);
    // Reached with a filter that is not empty but whose kind has no statement.
    if (!query)
        return {};
    return SQueryToFileDataVector(query);
}

TDbStatementRef SBindAllChildrenHotSwapQuery(TFileDatabase &database, std::int32_t folderId,
                                             const THotSwapFilter &filter) {
    return BindHotSwap(database, folderId, filter, nullptr);
}

TDbStatementRef SBindAllChildrenHotSwapSearchQuery(TFileDatabase &database, std::int32_t folderId,
                                                   const std::string &text, const THotSwapFilter &filter) {
    return BindHotSwap(database, folderId, filter, &text);
}

// Has no width check of its own: a caller other than AllChildren gets a search for whatever text
// it passes.
TDbStatementRef SBindAllChildrenSearchQuery(TFileDatabase &database, std::int32_t folderId, const std::string &text) {
    TDbStatementRef query = SRegisteredStatement(database, KAllChildrenSearchQuery);
    query->BindText(":searchstring", text).BindInt(":fileid", folderId).BindInt(":filekind", KAllFileKinds);
    return query;
}

TDbStatementRef SBindAllChildrenWithFileDataQuery(TFileDatabase &database, std::int32_t folderId) {
    TDbStatementRef query = SRegisteredStatement(database, KAllChildrenWithFileDataQuery);
    // Even the full mask leaves out children whose file_kind is 0.
    query->BindInt(":fileid", folderId).BindInt(":filekind", KAllFileKinds);
    return query;
}
