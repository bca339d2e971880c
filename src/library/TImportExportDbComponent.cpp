/*
 * Keeps the colours of library entries and the flags that tell which entries still have to be
 * exported or reimported, and gathers the data for the export. A change sets flag bit 32 on a
 * file; GetAllNonExportedItems lists the flagged files, and ResetPendingExportFlag clears the bit
 * afterwards. Folders go the same way with bit 64 for reimport. Listing must come before
 * resetting, because the lists select by these bits. The colour updates keep bit 0 of colors set,
 * so 1 means no colour. Some writes open their own transaction, while the single-file flag setters
 * leave that to the caller.
 */
#include "library/TImportExportDbComponent.h"

#include "library/FileDataReaders.h"
#include "library/FileRecordStatements.h"
#include "library/TFileDatabase.h"

// clang-format off
// Each file once with an empty value and key 0, then once per keyword and user-keyword value.
#define EXPORT_COLUMNS "f.file_id, f.parent_id, f.file_type, f.name, f.colors"
// Needs files under the alias f. Being inner joins, these drop a file without metadata, which is
// why the export queries join them only in the second half of their UNION.
#define EXPORT_VALUES                                                                                                  \
    "        INNER JOIN metadata AS md ON (md.file_id = f.file_id)        INNER JOIN metadata_values AS mv ON (mv.id " \
    "= md.value_id) "
// Keywords from a virtual-folder configuration are left out of the export.
#define EXPORTED_KEYS "md.key IN (metadatakeyid('keyword'), metadatakeyid('user-keyword'))"

// In this SQL & binds before <>, so the test reads (colors & mask) <> 0. One row is enough to
// answer the question.
const char KFileWithColorExistsQuery[] = "SELECT 1 FROM files WHERE colors & :colormask <> 0 LIMIT 1";
const char KGetAllFoldersNeedingReimportQuery[] = "SELECT file_id   FROM files  WHERE flags & 64 = 64";
// The first half gives every flagged file a row, so a file whose last keyword was removed still
// shows up and its empty state can be exported. A file with two keywords yields three rows.
const char KGetAllNonExportedItemsQuery[] =
    "SELECT file_id, parent_id, file_type, name, colors, '', 0   FROM files  WHERE flags & 32 = 32 UNION SELECT "
    EXPORT_COLUMNS ", mv.value, md.key   FROM files AS f" EXPORT_VALUES " WHERE f.flags & 32 = 32    AND "
    EXPORTED_KEYS " ";
// Has no test of file_kind, so coloured folders below the place are returned too, unlike in the
// next query.
const char KDescendantFilesWithColorsQuery[] =
    "SELECT file_id   FROM files  WHERE file_id IN (SELECT file_id                      FROM ancestors                 "
    "    WHERE ancestor_id = :placeid)    AND colors <> 1";
const char KGetNonFolderChildrenWithColorsQuery[] =
    "SELECT file_id   FROM files  WHERE parent_id = :parentid    AND file_kind & 0x300 = 0    AND colors <> 1 ";
// IN yields a file once, however many user keywords it has.
const char KGetUserKeywordAssignedItemsForPlaceQuery[] =
    "SELECT f.file_id   FROM files as f     WHERE f.file_id IN (SELECT an.file_id FROM ancestors AS an WHERE "
    "an.ancestor_id = :placeid )     AND f.file_id IN (SELECT md.file_id FROM metadata AS md WHERE md.key = "
    "str2fourcc('UKey')) ";
// The join yields one row per 'UKey' value, so a file with two user keywords gives its id twice.
const char KGetNonFolderChildrenWithUserKeywordsQuery[] =
    "SELECT f.file_id   FROM files AS f     JOIN metadata AS md ON (f.file_id = md.file_id)  WHERE f.parent_id = "
    ":parentid    AND f.file_kind & 0x300 = 0    AND md.key = str2fourcc('UKey') ";
// Covers the direct children only and leaves folders out. Both halves repeat the same conditions,
// and a change to one has to be made in the other.
const char KGetExportDataForFolderQuery[] =
    "SELECT file_id, parent_id, file_type, name, colors, '', 0   FROM files  WHERE parent_id = :parentid    AND "
    "file_kind & 0x300 = 0 UNION SELECT " EXPORT_COLUMNS ", mv.value, md.key   FROM files AS f" EXPORT_VALUES
    " WHERE f.parent_id = :parentid    AND f.file_kind & 0x300 = 0    AND " EXPORTED_KEYS;
// Goes through ancestors, so it reaches every depth below the place, folders included.
const char KGetExportDataForPlaceQuery[] =
    "SELECT " EXPORT_COLUMNS ", '', 0   FROM files AS f        INNER JOIN ancestors AS an ON (f.file_id = "
    "an.file_id)  WHERE an.ancestor_id = :placeid UNION SELECT " EXPORT_COLUMNS ", mv.value, md.key   FROM files AS "
    "f        INNER JOIN ancestors AS an ON (f.file_id = an.file_id)" EXPORT_VALUES " WHERE an.ancestor_id = "
    ":placeid    AND " EXPORTED_KEYS " ";
const char KGetExportableMetadataQuery[] =
    "SELECT mv.value, md.key   FROM metadata AS md        INNER JOIN metadata_values AS mv ON (mv.id = md.value_id)  "
    "WHERE md.file_id = :fileid    AND " EXPORTED_KEYS;
// A file with the folder kind of its place; a place with its own id as place and its own kind; a
// plug-in entry ('plug') with the kind 10.
const char KGetFileExportDataQuery[] =
    "SELECT f.file_id, f.parent_id, f.file_type, f.place_id, p.folder_kind, f.name, f.colors   FROM files f JOIN "
    "places p ON (f.place_id = p.file_id)  WHERE f.file_id = :fileid UNION SELECT p.file_id, f.parent_id, "
    "f.file_type, p.file_id, p.folder_kind, f.name, f.colors   FROM places p JOIN files f ON (f.file_id = p.file_id) "
    " WHERE p.file_id = :fileid  UNION SELECT f.file_id, f.parent_id, f.file_type, f.place_id, 10, f.name, f.colors "
    "  FROM files f  WHERE f.file_type = 1886156135    AND f.file_id = :fileid ";
// The root is selected by itself beside its descendants, so it is reset even when nothing lies
// below it.
const char KResetColorForItemAndDescendantsStmt[] =
    "UPDATE files    SET colors = 1  WHERE file_id IN (SELECT :rootid                    UNION                    "
    "SELECT file_id FROM ancestors                     WHERE ancestor_id = :rootid)";
// The parentheses are needed because AND binds before OR: the test of file_kind is meant for the
// item and its children alike.
const char KResetColorForItemAndNonFolderChildrenStmt[] =
    "UPDATE files    SET colors = 1  WHERE (parent_id = :folderid         OR file_id = :folderid)    AND file_kind <> "
    "0x300 ";
// Clears the one bit and keeps the rest, so a pending reimport survives an export, and the reverse
// holds for the next statement.
const char KResetPendingExportFlagStmt[] = "UPDATE files    SET flags = flags & ~32  WHERE file_id = :fileid";
const char KResetPendingReimportFlagStmt[] = "UPDATE files    SET flags = flags & ~64  WHERE file_id = :fileid";
// Replaces the whole colour set. Passing 0 stores 1, the state without colours.
const char KSetAllColorsAndPendingExportStmt[] =
    "UPDATE files    SET colors = :colors | 1,        flags = flags | 32  WHERE file_id = :fileid";
const char KSetAllColorsStmt[] = "UPDATE files    SET colors = :colors | 1  WHERE file_id = :fileid";
// Adds to the colours already there: 1 with mask 4 becomes 5.
const char KSetColorAndPendingExportStmt[] =
    "UPDATE files    SET colors = colors | :colormask | 1,        flags = flags | 32  WHERE file_id = :fileid";
const char KSetColorStmt[] = "UPDATE files    SET colors = colors | :colormask | 1  WHERE file_id = :fileid";
// A file without colours is left unflagged, as the condition fails at colors = 1.
const char KSetPendingExportFlagForColoredFileStmt[] =
    "UPDATE files    SET flags = flags | 32  WHERE colors <> 1    AND file_id = :fileid";
const char KSetPendingReimportFlagForFolderStmt[] = "UPDATE files    SET flags = flags | 64  WHERE file_id = :fileid";
// & and | have equal rank in this SQL and group from the left: (colors & ~mask) | 1. With colors
// 13 and mask 8 this gives 5. Bit 0 survives even when the mask is 1.
const char KUnsetColorAndPendingExportStmt[] =
    "UPDATE files    SET colors = colors & ~:colormask | 1,        flags = flags | 32  WHERE file_id = :fileid";
const char KUnsetColorStmt[] = "UPDATE files    SET colors = colors & ~:colormask | 1  WHERE file_id = :fileid";

// Not in the table below: it is run as plain SQL text by SetPendingExportFlagForAllColoredFiles.
const char kSetPendingExportForAllColoredFilesSql[] = "UPDATE files    SET flags = flags | 32  WHERE colors <> 1 ";
// clang-format on

namespace {

constexpr TStatementDef kStatements[] = {
    {"KFileWithColorExistsQuery", KFileWithColorExistsQuery},
    {"KGetAllFoldersNeedingReimportQuery", KGetAllFoldersNeedingReimportQuery},
    {"KGetAllNonExportedItemsQuery", KGetAllNonExportedItemsQuery},
    {"KDescendantFilesWithColorsQuery", KDescendantFilesWithColorsQuery},
    {"KGetNonFolderChildrenWithColorsQuery", KGetNonFolderChildrenWithColorsQuery},
    {"KGetUserKeywordAssignedItemsForPlaceQuery", KGetUserKeywordAssignedItemsForPlaceQuery},
    {"KGetNonFolderChildrenWithUserKeywordsQuery", KGetNonFolderChildrenWithUserKeywordsQuery},
    {"KGetExportDataForFolderQuery", KGetExportDataForFolderQuery},
    {"KGetExportDataForPlaceQuery", KGetExportDataForPlaceQuery},
    {"KGetExportableMetadataQuery", KGetExportableMetadataQuery},
    {"KGetFileExportDataQuery", KGetFileExportDataQuery},
    {"KResetColorForItemAndDescendantsStmt", KResetColorForItemAndDescendantsStmt},
    {"KResetColorForItemAndNonFolderChildrenStmt", KResetColorForItemAndNonFolderChildrenStmt},
    {"KResetPendingExportFlagStmt", KResetPendingExportFlagStmt},
    {"KResetPendingReimportFlagStmt", KResetPendingReimportFlagStmt},
    {"KSetAllColorsAndPendingExportStmt", KSetAllColorsAndPendingExportStmt},
    {"KSetAllColorsStmt", KSetAllColorsStmt},
    {"KSetColorAndPendingExportStmt", KSetColorAndPendingExportStmt},
    {"KSetColorStmt", KSetColorStmt},
    {"KSetPendingExportFlagForColoredFileStmt", KSetPendingExportFlagForColoredFileStmt},
    {"KSetPendingReimportFlagForFolderStmt", KSetPendingReimportFlagForFolderStmt},
    {"KUnsetColorAndPendingExportStmt", KUnsetColorAndPendingExportStmt},
    {"KUnsetColorStmt", KUnsetColorStmt},
};

} // namespace

std::span<const TStatementDef> TImportExportDbComponent::StatementDefinitions() { return kStatements; }

// The methods below take their statements through SRegisteredStatement, so registration comes
// before their use.
void TImportExportDbComponent::RegisterStatements() {
    for (const TStatementDef &definition : kStatements)
        TDatabaseControl::RegisterStatement(mDatabase->GetRegistry(), definition);
}

// Turns a colour index into its bit in files.colors: index 3 gives 8, and 33 wraps to bit 1 and
// gives 2. Index 0 gives the bit that the updates force on, so it can't serve as a colour of its
// own.
std::int32_t TImportExportDbComponent::SColorMask(std::int32_t colorIndex) {
    // A negative index is taken modulo 32 as well, so it never shifts out of range.
    const auto bit = static_cast<std::uint32_t>(colorIndex) % 32u;
    // The shift is done unsigned because bit 31 doesn't fit a signed 1. Index -1 becomes bit 31
    // and so the lowest negative number.
    return static_cast<std::int32_t>(1u << bit);
}

// The parameter name must be the one used in the statement. Opens no transaction; callers that
// need one wrap the call.
void TImportExportDbComponent::ExecuteForFile(const char *sql, const char *parameter, std::int32_t fileId) {
    TDbStatementRef statement = SRegisteredStatement(*mDatabase, sql);
    statement->BindInt(parameter, fileId);
    statement->Execute();
}

// One transaction covers the whole list, so the files change together and not with a commit for
// each. The statement must name its parameter :fileid.
void TImportExportDbComponent::ExecuteForEach(const char *sql, const std::vector<std::int32_t> &fileIds) {
    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    for (std::int32_t fileId : fileIds)
        ExecuteForFile(sql, ":fileid", fileId);
    SCommitTransaction(transaction);
}

// An id of 0 or less names no entry and answers empty without a query. The queries set no order
// for the ids.
std::vector<std::int32_t> TImportExportDbComponent::IdsFor(const char *sql, const char *parameter, std::int32_t id) {
    if (id <= 0)
        return {};
    TDbStatementRef query = SRegisteredStatement(*mDatabase, sql);
    query->BindInt(parameter, id);
    return SQueryToIdVector(query);
}

std::vector<TExportData> TImportExportDbComponent::ExportDataFor(const char *sql, const char *parameter,
                                                                 std::int32_t id) {
    if (id <= 0)
        return {};
    TDbStatementRef query = SRegisteredStatement(*mDatabase, sql);
    query->BindInt(parameter, id);
    return SQueryToExportDataVector(query);
}

// The flag and the colours are written by a single UPDATE, chosen by pendingExport, so the two
// can't drift apart.
void TImportExportDbComponent::SetAllColors(std::int32_t fileId, std::int32_t colors, bool pendingExport) {
    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    TDbStatementRef update =
        SRegisteredStatement(*mDatabase, pendingExport ? KSetAllColorsAndPendingExportStmt : KSetAllColorsStmt);
    update->BindInt(":colors", colors).BindInt(":fileid", fileId);
    update->Execute();
    SCommitTransaction(transaction);
}

// Marks the file for export in either direction, even if the colour was already in the wanted
// state. With index 2 the mask is 4: setting turns 1 into 5, and unsetting turns 5 back into 1.
void TImportExportDbComponent::SetColor(std::int32_t fileId, std::int32_t colorIndex, bool set) {
    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    TDbStatementRef update =
        SRegisteredStatement(*mDatabase, set ? KSetColorAndPendingExportStmt : KUnsetColorAndPendingExportStmt);
    update->BindInt(":colormask", SColorMask(colorIndex)).BindInt(":fileid", fileId);
    update->Execute();
    SCommitTransaction(transaction);
}

// Meant for files whose data has been written out: once the bit is cleared, GetAllNonExportedItems
// no longer returns them.
void TImportExportDbComponent::ResetPendingExportFlag(const std::vector<std::int32_t> &fileIds) {
    ExecuteForEach(KResetPendingExportFlagStmt, fileIds);
}

void TImportExportDbComponent::ResetPendingReimportFlag(const std::vector<std::int32_t> &fileIds) {
    ExecuteForEach(KResetPendingReimportFlagStmt, fileIds);
}

void TImportExportDbComponent::ResetColorForItemAndNonFolderChildren(std::int32_t folderId) {
    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    ExecuteForFile(KResetColorForItemAndNonFolderChildrenStmt, ":folderid", folderId);
    SCommitTransaction(transaction);
}

// Changes colours only and leaves the export flag as it is, so resetting does not by itself queue
// the files for export.
void TImportExportDbComponent::ResetColorForItemAndDescendants(std::int32_t rootId) {
    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    ExecuteForFile(KResetColorForItemAndDescendantsStmt, ":rootid", rootId);
    SCommitTransaction(transaction);
}

// Joins the caller's transaction, and an id of 0 or less is ignored without notice.
void TImportExportDbComponent::SetPendingReimportFlagForFolder(std::int32_t folderId) {
    if (folderId > 0)
        ExecuteForFile(KSetPendingReimportFlagForFolderStmt, ":fileid", folderId);
}

void TImportExportDbComponent::SetPendingExportFlagForColoredFile(std::int32_t fileId) {
    if (fileId > 0)
        ExecuteForFile(KSetPendingExportFlagForColoredFileStmt, ":fileid", fileId);
}

// One update over the whole files table, with no parameter to bind.
void TImportExportDbComponent::SetPendingExportFlagForAllColoredFiles() {
    mDatabase->Execute(kSetPendingExportForAllColoredFilesSql);
}

// The row's content is not read; that there is one is the answer.
bool TImportExportDbComponent::FileWithColorExists(std::int32_t colorIndex) {
    TDbStatementRef query = SRegisteredStatement(*mDatabase, KFileWithColorExistsQuery);
    query->BindInt(":colormask", SColorMask(colorIndex));
    return query->Next();
}

// Reads the entry's own row first and then its keywords with a second query. An id without a row
// gives nullopt, and the second query is not run.
std::optional<TExportData> TImportExportDbComponent::GetFileExportData(std::int32_t fileId) {
    if (fileId <= 0)
        return std::nullopt;
    std::optional<TExportData> result;
    {
        // The inner block ends this statement's reference before the metadata query is taken.
        TDbStatementRef query = SRegisteredStatement(*mDatabase, KGetFileExportDataQuery);
        query->BindInt(":fileid", fileId);
        if (query->Next()) {
            // The list queries have seven columns as well, but in another layout: here the place
            // and its folder kind come before the name, and no keyword is included. The count
            // alone would not reveal a mix-up.
            query->CheckColumnCount(7);
            result = SReadExportRow(*query);
        }
    }
    if (result) {
        TDbStatementRef metadata = SRegisteredStatement(*mDatabase, KGetExportableMetadataQuery);
        metadata->BindInt(":fileid", fileId);
        SReadExportableMetadata(*result, metadata);
    }
    return result;
}

std::vector<TExportData> TImportExportDbComponent::GetExportDataForFolder(std::int32_t parentId) {
    return ExportDataFor(KGetExportDataForFolderQuery, ":parentid", parentId);
}

std::vector<TExportData> TImportExportDbComponent::GetExportDataForPlace(std::int32_t placeId) {
    return ExportDataFor(KGetExportDataForPlaceQuery, ":placeid", placeId);
}

// Takes no id, as the flag bit alone selects the files, wherever they lie in the library.
std::vector<TExportData> TImportExportDbComponent::GetAllNonExportedItems() {
    return SQueryToExportDataVector(SRegisteredStatement(*mDatabase, KGetAllNonExportedItemsQuery));
}

std::vector<std::int32_t> TImportExportDbComponent::GetAllFoldersNeedingReimport() {
    return SQueryToIdVector(SRegisteredStatement(*mDatabase, KGetAllFoldersNeedingReimportQuery));
}

std::vector<std::int32_t> TImportExportDbComponent::GetNonFolderChildrenWithColors(std::int32_t parentId) {
    return IdsFor(KGetNonFolderChildrenWithColorsQuery, ":parentid", parentId);
}

std::vector<std::int32_t> TImportExportDbComponent::DescendantFilesWithColors(std::int32_t placeId) {
    return IdsFor(KDescendantFilesWithColorsQuery, ":placeid", placeId);
}

std::vector<std::int32_t> TImportExportDbComponent::GetNonFolderChildrenWithUserKeywords(std::int32_t parentId) {
    return IdsFor(KGetNonFolderChildrenWithUserKeywordsQuery, ":parentid", parentId);
}

std::vector<std::int32_t> TImportExportDbComponent::GetUserKeywordAssignedItemsForPlace(std::int32_t placeId) {
    return IdsFor(KGetUserKeywordAssignedItemsForPlaceQuery, ":placeid", placeId);
}
