/*
 * Garbage-collects the library database in separate steps that share their state through the
 * tables: bits 8 and 128 of files.flags mark unused entries, and the 'inherited-builtin-content'
 * metadata tags builtin root folders. MarkUnusedFiles marks what no used place needs and spares
 * the core content, then DeleteUnusedFiles removes marked entries in batches. For builtin content,
 * MarkInheritedBuiltinContent tags the roots, UnmarkCurrentBuiltinContent frees those in current
 * use, and CleanupInheritedBuiltinContent removes the roots still tagged. RegisterStatements has
 * to run before the methods that fetch registered statements.
 */
#include "library/TFileDbCleanup.h"

#include "appenv/AppEnv.h"
#include "diagnostics/log_line.h"
#include "library/FileRecordStatements.h"
#include "library/LabelQueries.h"
#include "library/LibraryFixedNames.h"
#include "library/LibrarySliceRoots.h"
#include "library/TFileDatabase.h"
#include "library/metadata_keys.h"
#include "shared/system/TMilliSecondsStamp.h"
#include "streams/AUsageDataWriter.h"

#include <rapidjson/document.h>

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

// clang-format off
const char KAllInheritedBuiltinContentFoldersQuery[] =
    "SELECT md.file_id   FROM metadata AS md  WHERE md.key = "
    "metadatakeyid('inherited-builtin-content')    AND md.value_id = 1";
// Checks only file_id, not ancestor_id. That is enough after KDeleteSomeUnusedFilesStmt, which
// deletes no entry that is still named as an ancestor.
const char KDeleteOrphanedAncestorPairsStmt[] =
    "DELETE FROM ancestors  WHERE file_id IN (SELECT an.file_id                      FROM ancestors "
    "an LEFT JOIN files f ON (an.file_id = f.file_id)                     WHERE f.file_id IS NULL)";
const char KDeleteOrphanedMetadataStmt[] =
    "DELETE FROM metadata  WHERE file_id IN (SELECT md.file_id                      FROM metadata md "
    "LEFT JOIN files f ON (md.file_id = f.file_id)                     WHERE f.file_id IS NULL)";
// Deletes from the leaves upwards: an entry that is still an ancestor of another one is passed
// over. A marked folder therefore goes only in a batch after its contents and their ancestor pairs
// have gone.
const char KDeleteSomeUnusedFilesStmt[] =
    "DELETE FROM files  WHERE file_id IN (SELECT file_id                      FROM files                     "
    "WHERE flags & 8 = 8                       AND NOT EXISTS (SELECT 1                                         "
    "FROM ancestors                                        WHERE ancestor_id = files.file_id)                     "
    "LIMIT :maxnumber)";
// SQLite evaluates UNION and EXCEPT from left to right, so the exclusion applies to both the core
// pack's roots and the builtin ones. A root that still carries the inherited tag is not returned
// and gets no protection.
const char KFindCoreContentRootFolderIdsQuery[] =
    "SELECT md.file_id   FROM metadata AS md        INNER JOIN metadata_values AS mv ON (md.value_id "
    "= mv.id)  WHERE md.key = metadatakeyid('pack-unique-id')    AND mv.value = :corelibpackid UNION "
    "SELECT md.file_id   FROM metadata AS md  WHERE md.key = metadatakeyid('builtin-content')    AND "
    "md.value_id = 1 EXCEPT SELECT md.file_id   FROM metadata AS md  WHERE md.key = "
    "metadatakeyid('inherited-builtin-content')    AND md.value_id = 1";
// The order of the columns is tied to the field list in LoadStatisticCounts. In SQLite, & binds
// tighter than = and <>, so flags & 8 <> 8 tests the masked bit without parentheses.
const char KLoadVariousStatisticCountsQuery[] =
    "SELECT (SELECT count(*) FROM files          WHERE flags & 8 <> 8),        (SELECT count(*) FROM "
    "files          WHERE flags & 8 = 8),        (SELECT count(*) FROM ancestors),        (SELECT "
    "count(*) FROM metadata),        (SELECT count(*) FROM metadata_values),        (SELECT count(*) "
    "FROM places),        (SELECT count(*) FROM fe_values),        (SELECT count(*) FROM keywords),        "
    "(SELECT count(*) FROM devices),        (SELECT count(*) FROM file_devices) ";
// Three groups escape the mark: entries below a used place, the used places themselves, and the
// folders above them, which keep the path to each place intact. Other entries gain both bits, so
// flags 3 becomes 3 | 8 | 128 = 139.
const char KMarkUnusedFilesStmt[] =
    "UPDATE files SET flags = flags | 8 | 128   WHERE file_id NOT IN (SELECT an.file_id FROM "
    "ancestors AS an, used_places AS p0                          WHERE an.ancestor_id = p0.file_id                         "
    "UNION                         SELECT file_id FROM used_places                         UNION                         "
    "SELECT an.ancestor_id FROM ancestors AS an, used_places AS p0                          WHERE "
    "an.file_id = p0.file_id)";
// Clears both bits that KMarkUnusedFilesStmt sets, so 139 returns to 3. The UNION adds the root
// itself to its descendants.
const char KResetUnusedFilesMarkForFolderStmt[] =
    "UPDATE files    SET flags = flags & ~(8 | 128)  WHERE file_id IN (SELECT file_id                      "
    "FROM ancestors                     WHERE ancestor_id = :rootfileid                    UNION                    "
    "SELECT :rootfileid)";
// Clears bit 8 alone: flags of 139 become 131, with 128 still set.
const char KResetUnusedFilesMarkStmt[] = "UPDATE files SET flags = (flags & ~8)  WHERE flags & 8 = 8";
// UNION drops duplicate rows, so a folder found both by pack id and by the builtin flag is tagged
// once. The 1 is written straight into value_id as a flag, and the queries above compare it
// without a join to metadata_values.
const char KMarkInheritedBuiltinContentSql[] =
    "INSERT INTO metadata (file_id, key, value_id)   SELECT md.file_id, metadatakeyid('inherited-builtin-content'), 1 "
    "    FROM metadata AS md          INNER JOIN metadata_values AS mv ON (md.value_id = mv.id)    WHERE md.key = "
    "metadatakeyid('pack-unique-id')      AND mv.value = :corelibpackid   UNION   SELECT md.file_id, "
    "metadatakeyid('inherited-builtin-content'), 1     FROM metadata AS md    WHERE md.key = "
    "metadatakeyid('builtin-content')      AND md.value_id = 1";
// clang-format on

namespace {

// Holds the statements that the methods here fetch through SRegisteredStatement.
// KMarkInheritedBuiltinContentSql is not among them, because its method prepares it directly.
constexpr TStatementDef kStatements[] = {
    {"KAllInheritedBuiltinContentFoldersQuery", KAllInheritedBuiltinContentFoldersQuery},
    {"KDeleteOrphanedAncestorPairsStmt", KDeleteOrphanedAncestorPairsStmt},
    {"KDeleteOrphanedMetadataStmt", KDeleteOrphanedMetadataStmt},
    {"KDeleteSomeUnusedFilesStmt", KDeleteSomeUnusedFilesStmt},
    {"KFindCoreContentRootFolderIdsQuery", KFindCoreContentRootFolderIdsQuery},
    {"KLoadVariousStatisticCountsQuery", KLoadVariousStatisticCountsQuery},
    {"KMarkUnusedFilesStmt", KMarkUnusedFilesStmt},
    {"KResetUnusedFilesMarkForFolderStmt", KResetUnusedFilesMarkForFolderStmt},
    {"KResetUnusedFilesMarkStmt", KResetUnusedFilesMarkStmt},
};

// Has to denote the same key as metadatakeyid('inherited-builtin-content') in the SQL, or
// unmarking a folder would leave the tag that the queries look for.
constexpr ol::MetadataKeyId kInheritedBuiltinContentKey = ol::keyId("FoIC");

// The folders are known only to a TBaseAppEnv. With another kind of environment, or none, the cast
// gives null and the list is empty, so no script folder gets unmarked.
std::vector<fs::path> SControllerScriptFolders() {
    const NAppEnv::TAppEnvRef environment = NAppEnv::SGetAppEnv();
    if (auto *base = dynamic_cast<NAppEnv::TBaseAppEnv *>(environment.mObject.Get()))
        return base->GetControllerScriptFolders();
    return {};
}

std::int32_t SColumnInt(TDbStatement &row, std::int32_t column) {
    std::int32_t value = 0;
    row.GetColumnInt(column, value);
    return value;
}

// RapidJSON keeps string literals by reference, which works here because literals outlive the
// document. The elapsed time is in milliseconds.
void SSendMarkEvent(std::uint32_t elapsed) {
    rapidjson::Document event;
    event.SetObject();
    event.AddMember("sweep-unused-files", "mark", event.GetAllocator());
    event.AddMember("time", elapsed, event.GetAllocator());
    SSendUsageDataEvent("gc-db", event);
}

} // namespace

std::span<const TStatementDef> TFileDbCleanup::StatementDefinitions() { return kStatements; }

void TFileDbCleanup::RegisterStatements() { SRegisterStatements(*mDatabase, kStatements); }

// Drops the tag from the folder's own entry; descendants are not visited, since the tag sits on
// root folders. A path the database does not know gives an id of 0 or less and is skipped.
void TFileDbCleanup::UnmarkBuiltinContentFolder(const fs::path &folder) {
    const std::int32_t id = mDatabase->FindFileIdByPath(folder);
    if (id <= 0)
        return;
    ol::MetadataChanges changes;
    changes.deleteAllFor(kInheritedBuiltinContentKey);
    mDatabase->ApplyMetadataChanges(id, changes);
}

// Current content means the root of the core library pack, if it can be located, and the
// controller script folders. Tags that remain afterwards belong to roots outside this set.
void TFileDbCleanup::UnmarkCurrentBuiltinContent() {
    if (const std::optional<fs::path> root = SSliceRootFolder(SCoreLibraryPackId()))
        UnmarkBuiltinContentFolder(*root);
    for (const fs::path &folder : SControllerScriptFolders())
        UnmarkBuiltinContentFolder(folder);
}

// Unmarks the current builtin content before it asks for the core roots, because the query leaves
// out tagged ones. In the other order, content in use could lose its protection and be marked for
// deletion.
void TFileDbCleanup::MarkUnusedFiles() {
    const TMilliSecondsStamp start;
    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    UnmarkCurrentBuiltinContent();
    // The ids are gathered first and the query is released at the end of the scope, before the
    // updates to files begin.
    std::vector<std::int32_t> roots;
    {
        TDbStatementRef query = SRegisteredStatement(*mDatabase, KFindCoreContentRootFolderIdsQuery);
        query->BindText(":corelibpackid", SCoreLibraryPackId());
        while (query->Next()) {
            query->CheckColumnCount(1);
            roots.push_back(SColumnInt(*query, 0));
        }
    }
    // Marking only sets bits, so the old mark must be cleared first; otherwise an entry that is in
    // use again would still be deleted. Protection of the roots comes last, as the marking would
    // overwrite it.
    SRegisteredStatement(*mDatabase, KResetUnusedFilesMarkStmt)->Execute();
    SRegisteredStatement(*mDatabase, KMarkUnusedFilesStmt)->Execute();
    for (const std::int32_t root : roots) {
        // A root whose path comes back empty is skipped, so it keeps the mark it was given above.
        const fs::path path = mDatabase->GetFile(root, true).mPath;
        if (path.empty())
            continue;
        zorvant::logging::openInfoLine() << "DatabaseGC: Protect core content folder at " << path
                                         << " from being garbage-collected";
        TDbStatementRef reset = SRegisteredStatement(*mDatabase, KResetUnusedFilesMarkForFolderStmt);
        reset->BindInt(":rootfileid", root);
        reset->Execute();
    }
    SCommitTransaction(transaction);
    const std::uint32_t elapsed = start.GetElapsedMs();
    SSendMarkEvent(elapsed);
    zorvant::logging::openInfoLine() << "DatabaseGC: Marking unused files. Time: " << elapsed;
}

// Deletes one batch of at most maxNumber entries and returns how many files went. Repeated calls
// work up the tree: with file 2 in folder 1, both marked, the first call deletes 2 and its pair
// (2, 1), and the second can then delete 1. A result of 0 means that nothing more can be deleted
// for now, provided maxNumber is above 0.
std::int32_t TFileDbCleanup::DeleteUnusedFiles(std::int32_t maxNumber) {
    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    TDbStatementRef sweep = SRegisteredStatement(*mDatabase, KDeleteSomeUnusedFilesStmt);
    sweep->BindInt(":maxnumber", maxNumber);
    sweep->Execute();
    // Read before the orphan deletes run, since the connection's change count follows the latest
    // statement and would then tell of metadata or ancestor rows.
    const std::int32_t deleted = mDatabase->GetConnection()->GetChanges();
    // The orphan deletes find their rows by the missing files entry, so they must follow the
    // sweep. Clearing the ancestor pairs is also what frees parent folders for the next batch.
    SRegisteredStatement(*mDatabase, KDeleteOrphanedMetadataStmt)->Execute();
    SRegisteredStatement(*mDatabase, KDeleteOrphanedAncestorPairsStmt)->Execute();
    SCommitTransaction(transaction);
    return deleted;
}

// If the query gives no row, the counts are returned as they were constructed.
TDbStatisticCounts TFileDbCleanup::LoadStatisticCounts() {
    TDbStatisticCounts counts;
    TDbStatementRef query = SRegisteredStatement(*mDatabase, KLoadVariousStatisticCountsQuery);
    if (!query->Next())
        return counts;
    query->CheckColumnCount(10);
    // Position decides the target: column 3, the count of metadata rows, goes to counts.metadata.
    // A new count needs a change in the query, in this list and in both uses of 10.
    std::int32_t *const fields[] = {
        &counts.usedFiles, &counts.unusedFiles,   &counts.ancestors, &counts.metadata, &counts.metadataValues,
        &counts.places,    &counts.featureValues, &counts.keywords,  &counts.devices,  &counts.fileDevices};
    for (int column = 0; column < 10; ++column)
        *fields[column] = SColumnInt(*query, column);
    return counts;
}

std::vector<std::int32_t> TFileDbCleanup::AllInheritedBuiltinContentFolders() {
    std::vector<std::int32_t> ids;
    TDbStatementRef query = SRegisteredStatement(*mDatabase, KAllInheritedBuiltinContentFoldersQuery);
    while (query->Next()) {
        query->CheckColumnCount(1);
        ids.push_back(SColumnInt(*query, 0));
    }
    return ids;
}

// Removes each root that is still tagged after the current content has been unmarked. Without that
// first step, the core library and script folders in use would be removed as well if they carried
// the tag.
void TFileDbCleanup::CleanupInheritedBuiltinContent() {
    const TMilliSecondsStamp start;
    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    UnmarkCurrentBuiltinContent();
    // The ids arrive as a finished list, so RemoveFile does not change the tables under a query
    // that is still being read.
    for (const std::int32_t id : AllInheritedBuiltinContentFolders()) {
        zorvant::logging::openInfoLine() << "DatabaseGC: Remove root folder " << id;
        mDatabase->RemoveFile(id);
    }
    SCommitTransaction(transaction);
    zorvant::logging::openInfoLine() << "DatabaseGC: Cleanup of inherited, unusable builtin content: "
                                     << start.GetElapsedMs() << "ms";
}

// Tags every core pack and builtin root, including those in use, so UnmarkCurrentBuiltinContent
// has to free the current ones afterwards. The statement is prepared on the spot and does not
// depend on RegisterStatements.
void TFileDbCleanup::MarkInheritedBuiltinContent() {
    TDbStatementRef mark =
        TDatabaseControl::PrepareStatement(mDatabase->GetRegistry(), KMarkInheritedBuiltinContentSql);
    mark->BindText(":corelibpackid", SCoreLibraryPackId());
    mark->Execute();
}
