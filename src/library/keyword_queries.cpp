/*
 * Answers three questions about the keyword tree in the files table: which path an entry has,
 * which keywords are in use, and which entry a path names. The first two build the paths from the
 * root downwards with a shared recursive table expression; the last walks down with one query per
 * level, feeding the id it found into the next. A query takes its statement from the database's
 * cache by the SQL text, so the text must have been prepared before. Two of the functions do that
 * themselves, while keywordForFileId relies on makeKeywordForFileIdQuery having done it.
 */
#include "library/keyword_queries.h"

#include "diagnostics/log_line.h"
#include "shared/database/query.h"
#include "shared/string/split.h"

namespace zorvant::oxil_library {

namespace {

// Every keyword entry with its path: the root with the empty path, each entry below it with its
// parent's path, a "|" unless the parent is the root, and its name.
#define ZRV_KEYWORD_TREE                                                                                               \
    "\n"                                                                                                               \
    "WITH RECURSIVE\n"                                                                                                 \
    "  root_id(file_id) AS (SELECT file_id\n"                                                                          \
    "                         FROM files\n"                                                                            \
    "                        WHERE name = '<keywords>'),\n"                                                            \
    "  keywtree(file_id, keyw, sep) AS (\n"                                                                            \
    "    SELECT file_id, '', '' FROM root_id\n"                                                                        \
    "    UNION ALL\n"                                                                                                  \
    "    SELECT f.file_id, keywtree.keyw || keywtree.sep || f.name, '|'\n"                                             \
    "      FROM files AS f\n"                                                                                          \
    "           INNER JOIN keywtree ON f.parent_id = keywtree.file_id)"

// The root row carries an empty separator and the rows below it carry "|", so a first level
// "Genre" gets the path "Genre" and its child "Techno" gets "Genre|Techno". An id outside the tree
// yields no row.
const std::string kKeywordForFileIdSql = ZRV_KEYWORD_TREE "\n"
                                                          "SELECT ft.keyw\n"
                                                          "  FROM keywtree AS ft\n"
                                                          " WHERE ft.file_id = :fileid";

// Despite its column name, matching_items holds keyword ids: those attached to a file that is in
// places itself or whose place_id is. In SQLite "&" binds tighter than "<>", unlike in C++, so the
// flags test asks whether one of the two lowest bits is set. The outer select then adds the
// ancestors of these keywords, so a used "Genre|Techno" also brings in "Genre".
const std::string kUsedKeywordsSql =
    ZRV_KEYWORD_TREE ",\n"
                     "  matching_items(file_id) AS (\n"
                     "    SELECT kw.keyw_id\n"
                     "      FROM keywords AS kw\n"
                     "           INNER JOIN files AS f ON f.file_id = kw.file_id\n"
                     "     WHERE (f.file_id IN (SELECT file_id FROM places)\n"
                     "        OR f.place_id IN (SELECT file_id FROM places))\n"
                     "       AND f.flags & 3 <> 0)\n"
                     "SELECT ft.file_id, ft.keyw\n"
                     "  FROM keywtree AS ft\n"
                     " WHERE (ft.file_id IN (SELECT file_id FROM matching_items)\n"
                     "        OR ft.file_id IN (SELECT ancestor_id\n"
                     "                            FROM ancestors\n"
                     "                           WHERE file_id IN (SELECT file_id FROM matching_items)))\n"
                     "   AND ft.file_id NOT IN (SELECT file_id FROM root_id)";

#undef ZRV_KEYWORD_TREE

const std::string kKeywordRootSql = "SELECT file_id\n"
                                    "  FROM files\n"
                                    " WHERE name = '<keywords>'";

// The type test keeps other entries of the same name and parent from matching. str2fourcc is not
// built into SQLite, so the connection must have it registered before this text can be prepared.
const std::string kKeywordLevelSql = "SELECT f.file_id\n"
                                     "  FROM files AS f\n"
                                     " WHERE f.name = :keyw_name\n"
                                     "   AND f.parent_id = :parentid\n"
                                     "   AND f.file_type = str2fourcc('keyw')";

bool isInterrupted(const std::error_code &error) { return error == database::makeErrorCode(SQLITE_INTERRUPT); }

// An interruption is the caller's wish and no fault worth a line.
void logUnlessInterrupted(const std::error_code &error) {
    if (error && !isInterrupted(error))
        logging::openLine(logging::kError, "dev") << "ERROR: " << error.message();
}

} // namespace

KeywordLookup makeKeywordForFileIdQuery(const std::shared_ptr<database::Database> &database, std::error_code &error) {
    database::StatementCache *cache = database ? database->statementCache() : nullptr;
    if (cache == nullptr) {
        error = database::makeErrorCode(database::kDatabaseNotOpen);
        return {};
    }
    // Preparing here, not at the first lookup, lets a failure reach the caller at once; a
    // statement that is already cached is reused.
    if (!cache->find(kKeywordForFileIdSql)) {
        std::shared_ptr<database::PreparedStatement> statement = database->prepare(kKeywordForFileIdSql.c_str(), error);
        if (error || !statement)
            return {};
        cache->insert(kKeywordForFileIdSql, std::move(statement));
    }
    // On a cache hit nothing above has written to the error, so a value left over from an earlier
    // call is cleared here.
    error = std::error_code(0, std::generic_category());
    // The captured shared pointer keeps the database alive as long as the lookup exists. The
    // lookup reports through its own error parameter, as the outer reference may be gone by the
    // time it is called.
    return [database](std::int32_t fileId, std::error_code &lookupError) {
        return keywordForFileId(*database, fileId, lookupError);
    };
}

Keyword keywordForFileId(database::Database &database, std::int32_t fileId, std::error_code &error) {
    database::Query query(database, kKeywordForFileIdSql, error, {":fileid", fileId});
    if (error || !query)
        return {};
    // No row and a failed step both answer the empty keyword; the error tells them apart.
    if (!query.step(error) || error)
        return {};
    std::string path;
    query.readColumn(&path);
    return {fileId, std::move(path)};
}

std::vector<Keyword> queryUsedKeywords(database::Database &database, std::error_code &error) {
    if (!database.prepareStatements({kUsedKeywordsSql}, error))
        return {};
    database::Query query(database, kUsedKeywordsSql, error);
    if (error || !query)
        return {};
    std::vector<Keyword> keywords;
    while (query.step(error)) {
        int id = 0;
        std::string path;
        // Successive reads take successive columns, so their order must match the select list: the
        // id, then the path.
        query.readColumn(&id);
        query.readColumn(&path);
        keywords.emplace_back(id, std::move(path));
    }
    // The loop ends both after the last row and on a failed step. In the second case the rows read
    // so far are dropped, so that a partial list is not taken for the whole.
    if (error)
        return {};
    return keywords;
}

std::int32_t findKeywordFileId(database::Database &database, const std::string &keywordPath, std::error_code &error) {
    if (!database.prepareStatements({kKeywordRootSql, kKeywordLevelSql}, error)) {
        logUnlessInterrupted(error);
        return 0;
    }
    int id = 0;
    {
        // The inner block ends the root query as soon as its id is read, before the level queries
        // start.
        database::Query root(database, kKeywordRootSql, error);
        if (error || !root) {
            logUnlessInterrupted(error);
            return 0;
        }
        if (!root.step(error) || error)
            return 0;
        root.readColumn(&id);
    }
    const std::vector<std::string_view> levels = database::STrimAll(string::split(keywordPath, "|"));
    // For "Genre|Techno" with a root id of 5, the first pass looks for "Genre" below 5 and finds,
    // say, 8; the second looks for "Techno" below 8, and its id is the answer. A level without a
    // match ends the walk with 0.
    for (const std::string_view level : levels) {
        database::Query child(database, kKeywordLevelSql, error, {":keyw_name", level}, {":parentid", id});
        if (error || !child) {
            logUnlessInterrupted(error);
            return 0;
        }
        if (!child.step(error) || error)
            return 0;
        child.readColumn(&id);
    }
    return id;
}

} // namespace zorvant::oxil_library
