/*
 * Reads and rewrites keyword, colour, scan-version and device data in the library's files,
 * keywords and metadata tables. Operations fetch a registered statement, bind their ids, and then
 * walk its rows or execute it. The keyword methods take one id, and the SQL widens it to the
 * subtree. Those meant to be combined open no transaction and depend on order: reads and export
 * flags come first, then the links, then the user-keyword values, because each step finds its rows
 * through data that the next one deletes.
 */
#include "library/TFileDbMetadata.h"

#include "library/FileRecordStatements.h"
#include "library/TFileDatabase.h"
#include "library/device_id.h"
#include "library/metadata_changes.h"
#include "library/metadata_keys.h"
#include "shared/base/AFileTypes.h"

namespace ol = zorvant::oxil_library;

// clang-format off
// The keyword tree: root_id is the "<keywords>" entry, keywtree every entry below it with its path.
#define KEYWORD_TREE \
    "WITH RECURSIVE   root_id(file_id) AS (     SELECT file_id       FROM files       WHERE name = " \
    "'<keywords>'   ),   keywtree(file_id, keyw, sep) AS (     SELECT file_id, '', '' FROM root_id     UNION " \
    "ALL     SELECT f.file_id, keywtree.keyw || keywtree.sep || f.name, '|'       FROM files as f             " \
    "INNER JOIN keywtree ON f.parent_id = keywtree.file_id     ) "
// The keyword :keywid with its whole subtree.
#define KEYWORD_SUBTREE \
    "( SELECT :keywid  UNION  SELECT an.file_id    FROM ancestors AS an   WHERE an.ancestor_id = :keywid )"

// A device folder of the core library: its place is one of kind 0 or 8 or lies below one.
const char KDeviceFileIdFromCoreLibraryQuery[] =
    "SELECT f.file_id   FROM files AS f  WHERE f.file_type = :filetype    AND f.device_id = :deviceid "
    "   AND f.place_id IN (SELECT p.file_id                         FROM places AS p "
    "                       WHERE p.folder_kind IN (0, 8)                          OR p.file_id IN (SELECT an.file_id "
    "                                             FROM ancestors AS an "
    "                                            WHERE an.ancestor_id IN (SELECT file_id FROM places "
    "                                                                      WHERE folder_kind IN (0, 8)))) ";
// The type number is the four letters 'plug', so this query has no :filetype to bind. In this SQL
// & binds before =, unlike in C, so the last test reads (flags & 16) = 0 and passes over entries
// that carry the bit.
const char KPluginFileIdQuery[] =
    " SELECT f.file_id    FROM files AS f   WHERE f.device_id = :deviceid     AND f.file_type = 1886156135     "
    "AND f.flags & 16 = 0";
const char KRemoveAllKeywordMappingsStmt[] =
    "DELETE FROM keywords";
const char KResetScannerVersionForAllPluginsStmt[] =
    "UPDATE files    SET scanner_version = 0  WHERE file_type = str2fourcc('plug'); ";
// Removes the assignments of values to files. The texts in metadata_values stay, and so do the
// files' values under other keys.
const char KRemoveAllKeywordMetadataStmt[] =
    "DELETE FROM metadata  WHERE key IN (    metadatakeyid('keyword'),    metadatakeyid('user-keyword'),    "
    "metadatakeyid('vrtfldcfg-keyword')) ";
// The inner query is evaluated for the path of the link at hand: files with that path as a user
// keyword, minus files that also have it under one of the other two keys. A file with "Drums|Kick"
// as both 'UKey' and 'Keyw' is therefore not returned for that path. The tree supplies the path
// because metadata holds text while the keywords table holds ids.
const char KUserKeywordsByFileIdQuery[] =
    KEYWORD_TREE
    " SELECT kw.file_id, kt.keyw    FROM keywords AS kw         INNER JOIN keywtree AS kt ON kw.keyw_id = "
    "kt.file_id   WHERE kw.keyw_id IN "
    KEYWORD_SUBTREE
    "     AND kw.file_id IN (SELECT md.file_id   FROM metadata AS md        JOIN metadata_values AS mv ON "
    "mv.id = md.value_id  WHERE md.key in (metadatakeyid('user-keyword'))    AND mv.value = kt.keyw EXCEPT "
    "SELECT md.file_id   FROM metadata AS md        JOIN metadata_values AS mv ON mv.id = md.value_id  WHERE "
    "md.key in (metadatakeyid('keyword'),                   metadatakeyid('vrtfldcfg-keyword'))    AND "
    "mv.value = kt.keyw ) ";
// Matches by path text and not by link, so a value counts even on a file without a row in the
// keywords table. DISTINCT leaves at most three key ids.
const char KMetadataKeysForKeywTreeQuery[] =
    KEYWORD_TREE
    "SELECT DISTINCT(key)   FROM metadata  WHERE value_id IN (  SELECT mv.id    FROM metadata_values as mv         "
    "INNER JOIN keywtree AS kt ON mv.value = kt.keyw   WHERE kt.file_id IN "
    KEYWORD_SUBTREE
    " )    AND key IN (metadatakeyid('keyword'),                metadatakeyid('user-keyword'),                "
    "metadatakeyid('vrtfldcfg-keyword'))";
// The tree is built from the root even for a small subtree, since a path needs the names above the
// keyword too. With "Kick" below "Drums", asking for "Kick" yields "Drums|Kick".
const char KKeywordTreeQuery[] =
    KEYWORD_TREE
    " SELECT keyw    FROM keywtree   WHERE file_id IN "
    KEYWORD_SUBTREE
    " ";
// Deletes by ROWID because the rows are picked through a join with the tree. The choice rests on
// the 'user-keyword' values, so these must still exist: once they are gone, no link qualifies and
// the links stay behind.
const char KRemoveUserKeywFileMappingsStmt[] =
    KEYWORD_TREE
    " DELETE FROM keywords   WHERE ROWID IN (SELECT kw.ROWID                     FROM keywords AS kw                          "
    "INNER JOIN keywtree AS kt ON kw.keyw_id = kt.file_id                    WHERE kw.keyw_id IN "
    KEYWORD_SUBTREE
    "                      AND kw.file_id IN (SELECT md.file_id   FROM metadata AS md        JOIN "
    "metadata_values AS mv ON mv.id = md.value_id  WHERE md.key in (metadatakeyid('user-keyword'))    AND "
    "mv.value = kt.keyw EXCEPT SELECT md.file_id   FROM metadata AS md        JOIN metadata_values AS mv ON "
    "mv.id = md.value_id  WHERE md.key in (metadatakeyid('keyword'),                   "
    "metadatakeyid('vrtfldcfg-keyword'))    AND mv.value = kt.keyw )) ";
// A file that also has the path as a file keyword loses only its user value here. Its link
// remains, because the statement above leaves such links out.
const char KRemoveUserKeywMetadataMappingsStmt[] =
    KEYWORD_TREE
    "  DELETE FROM metadata    WHERE key = metadatakeyid('user-keyword')      AND value_id IN (  SELECT "
    "mv.id    FROM metadata_values as mv         INNER JOIN keywtree AS kt ON mv.value = kt.keyw   WHERE "
    "kt.file_id IN "
    KEYWORD_SUBTREE
    " ) ";
// 1 is the value of an entry without colours: bit 0 stays set, and the export queries recognise
// coloured files by colors <> 1.
const char KResetAllColorsStmt[] =
    "UPDATE files    SET colors = 1";
const char KSetPendingExportFlagStmt[] =
    "UPDATE files    SET flags = flags | 32  WHERE file_id = :fileid";
// Goes by links alone, so a file is flagged whichever of the keyword keys its link came from. The
// OR keeps the other flag bits.
const char KSetPendingExportFlagByKeywordStmt[] =
    "UPDATE files    SET flags = flags | 32  WHERE file_id IN (          SELECT kw.file_id            FROM "
    "keywords AS kw           WHERE kw.keyw_id IN "
    KEYWORD_SUBTREE
    ") ";
// clang-format on

namespace {

// StatementDefinitions and RegisterStatements both read this table, so an entry added here reaches
// both, in this order.
constexpr TStatementDef kStatements[] = {
    {"KDeviceFileIdFromCoreLibraryQuery", KDeviceFileIdFromCoreLibraryQuery},
    {"KPluginFileIdQuery", KPluginFileIdQuery},
    {"KRemoveAllKeywordMappingsStmt", KRemoveAllKeywordMappingsStmt},
    {"KResetScannerVersionForAllPluginsStmt", KResetScannerVersionForAllPluginsStmt},
    {"KRemoveAllKeywordMetadataStmt", KRemoveAllKeywordMetadataStmt},
    {"KUserKeywordsByFileIdQuery", KUserKeywordsByFileIdQuery},
    {"KMetadataKeysForKeywTreeQuery", KMetadataKeysForKeywTreeQuery},
    {"KKeywordTreeQuery", KKeywordTreeQuery},
    {"KRemoveUserKeywFileMappingsStmt", KRemoveUserKeywFileMappingsStmt},
    {"KRemoveUserKeywMetadataMappingsStmt", KRemoveUserKeywMetadataMappingsStmt},
    {"KResetAllColorsStmt", KResetAllColorsStmt},
    {"KSetPendingExportFlagStmt", KSetPendingExportFlagStmt},
    {"KSetPendingExportFlagByKeywordStmt", KSetPendingExportFlagByKeywordStmt},
};

// The type of device folders, 'dfld'.
constexpr AFileTypes::TFileType kDeviceFolderFileType = 73;

// For statements without parameters, as nothing is bound. The commit is reached only when Execute
// returns normally.
void ExecuteInTransaction(TFileDatabase &database, const char *sql) {
    zorvant::database::Transaction transaction = database.BeginTransaction(true);
    SRegisteredStatement(database, sql)->Execute();
    SCommitTransaction(transaction);
}

} // namespace

// The span refers to a static constant table, so it stays valid for the whole run.
std::span<const TStatementDef> TFileDbMetadata::StatementDefinitions() { return kStatements; }

void TFileDbMetadata::RegisterStatements() {
    for (const TStatementDef &definition : kStatements)
        TDatabaseControl::RegisterStatement(mDatabase->GetRegistry(), definition);
}

// An id of 0 or less returns before the database is touched. Otherwise each row is one pair of
// file and path, and a file with several matching keywords collects several paths under its id.
TUserKeywordsByFile TFileDbMetadata::UserKeywordsByFileId(std::int32_t keywordId) {
    TUserKeywordsByFile keywords;
    if (keywordId <= 0)
        return keywords;
    TDbStatementRef query = SRegisteredStatement(*mDatabase, KUserKeywordsByFileIdQuery);
    query->BindInt(":keywid", keywordId);
    while (query->Next()) {
        query->CheckColumnCount(2);
        std::int32_t fileId = 0;
        TString path;
        query->GetColumnInt(0, fileId);
        query->GetColumnText(1, path);
        // The first row of a file creates its list; later rows append to it.
        keywords[fileId].push_back(std::move(path));
    }
    return keywords;
}

// The query has no ORDER BY, so callers can't count on parents coming before their children.
std::vector<TString> TFileDbMetadata::KeywordTree(std::int32_t keywordId) {
    std::vector<TString> paths;
    if (keywordId < 1)
        return paths;
    TDbStatementRef query = SRegisteredStatement(*mDatabase, KKeywordTreeQuery);
    query->BindInt(":keywid", keywordId);
    while (query->Next()) {
        query->CheckColumnCount(1);
        // The element is added first and then filled in place through the reference that
        // emplace_back returns.
        query->GetColumnText(0, paths.emplace_back());
    }
    return paths;
}

// Has no early return for ids of 0 or less: such an id runs the query and comes back empty as long
// as no keyword entry or ancestor row carries it.
std::vector<std::int32_t> TFileDbMetadata::MetadataKeysForKeywTree(std::int32_t keywordId) {
    std::vector<std::int32_t> keys;
    TDbStatementRef query = SRegisteredStatement(*mDatabase, KMetadataKeysForKeywTreeQuery);
    query->BindInt(":keywid", keywordId);
    while (query->Next()) {
        query->CheckColumnCount(1);
        query->GetColumnInt(0, keys.emplace_back());
    }
    return keys;
}

// The statement must have a :keywid parameter. No transaction is opened here, so that a caller can
// join several of these steps into one.
void TFileDbMetadata::ExecuteForKeyword(const char *sql, std::int32_t keywordId) {
    TDbStatementRef statement = SRegisteredStatement(*mDatabase, sql);
    statement->BindInt(":keywid", keywordId);
    statement->Execute();
}

// Has to run before RemoveUserKeywFileMappings, since it finds the files through the links which
// that call deletes.
void TFileDbMetadata::SetPendingExportFlagByKeyword(std::int32_t keywordId) {
    ExecuteForKeyword(KSetPendingExportFlagByKeywordStmt, keywordId);
}

// Has to run before RemoveUserKeywMetadataMappings, whose deleted values decide which links count
// as the user's.
void TFileDbMetadata::RemoveUserKeywFileMappings(std::int32_t keywordId) {
    ExecuteForKeyword(KRemoveUserKeywFileMappingsStmt, keywordId);
}

void TFileDbMetadata::RemoveUserKeywMetadataMappings(std::int32_t keywordId) {
    ExecuteForKeyword(KRemoveUserKeywMetadataMappingsStmt, keywordId);
}

void TFileDbMetadata::ResetAllColors() { ExecuteInTransaction(*mDatabase, KResetAllColorsStmt); }

// One transaction spans all three steps, so links are not committed as deleted while the metadata
// or the entries still name the keywords.
void TFileDbMetadata::RemoveAllKeywords() {
    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    SRegisteredStatement(*mDatabase, KRemoveAllKeywordMappingsStmt)->Execute();
    SRegisteredStatement(*mDatabase, KRemoveAllKeywordMetadataStmt)->Execute();
    // No user keywords file: every keyword entry goes, now that nothing is tagged with one.
    mDatabase->CleanupKeywordsAndAncestors(zorvant::filesystem::path());
    SCommitTransaction(transaction);
}

void TFileDbMetadata::ResetScannerVersionForAllPlugins() {
    ExecuteInTransaction(*mDatabase, KResetScannerVersionForAllPluginsStmt);
}

// Collects the changes first and opens the transaction only to write them. For example, replacing
// {"Kick"} by {"Snare"} as user keywords records a deletion of "Kick" and an addition of "Snare"
// under 'UKey'. With TReplaceAllKeywords and no new keywords the key is simply cleared.
void TFileDbMetadata::SetKeywordMetadata(std::int32_t fileId, const std::set<TString> &keywords,
                                         const TKeywordReplacement &replaced, bool setPendingExport,
                                         bool fileKeywords) {
    const ol::MetadataKeyId key = fileKeywords ? ol::keyId("Keyw") : ol::keyId("UKey");
    ol::MetadataChanges changes;
    if (std::holds_alternative<TReplaceAllKeywords>(replaced)) {
        changes.deleteAllFor(key);
    } else {
        // An empty set of old values deletes nothing, so the call then only adds.
        for (const TString &old : std::get<std::set<TString>>(replaced))
            if (!old.IsEmpty())
                changes.deleteStringValue(key, old.ToStdString());
    }
    for (const TString &keyword : keywords)
        if (!keyword.IsEmpty())
            changes.addStringValue(key, keyword.ToStdString());

    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    // File keywords came from the file itself, so there is nothing to write back and
    // setPendingExport is ignored for them. The flag shares the transaction with the values, so
    // neither is committed without the other.
    if (setPendingExport && !fileKeywords) {
        TDbStatementRef flag = SRegisteredStatement(*mDatabase, KSetPendingExportFlagStmt);
        flag->BindInt(":fileid", fileId);
        flag->Execute();
    }
    mDatabase->ApplyMetadataChanges(fileId, changes);
    SCommitTransaction(transaction);
}

// The vendor bits choose the query, and the host's own devices are tested first. An identifier of
// another vendor returns 0 without a query.
std::int32_t TFileDbMetadata::FileIdForDevice(const std::string &deviceId) {
    const std::uint32_t vendor = ol::deviceVendorOf(deviceId);
    const char *sql = nullptr;
    if ((vendor & (ol::kZorvantVendor | ol::kKxdVendor)) != 0)
        sql = KDeviceFileIdFromCoreLibraryQuery;
    // A mask: "au" identifiers carry both Audio Unit bits at once.
    else if ((vendor & (ol::kAudioUnitVendor | ol::kVst2Vendor | ol::kVst3Vendor | ol::kAudioUnit3Vendor)) != 0)
        sql = KPluginFileIdQuery;
    else
        return 0;
    TDbStatementRef query = SRegisteredStatement(*mDatabase, sql);
    // The queries compare device_id for equality, so the identifier is brought to its normal form
    // before it is bound.
    query->BindText(":deviceid", ol::normalizeDeviceId(deviceId));
    // Comparing pointers is enough here, since sql was assigned from this very array. Only this
    // query has a :filetype parameter.
    if (sql == KDeviceFileIdFromCoreLibraryQuery)
        query->BindInt(":filetype", static_cast<std::int32_t>(AFileTypes::GetTypeId(kDeviceFolderFileType)));
    return SNextRowInt(query, 0);
}
