#include "library/FileRecordStatements.h"

#include "library/TFileDatabase.h"
#include "shared/database/database_error.h"

#include <iterator>

const char KAllChildrenQuery[] = "SELECT file_id   FROM files  WHERE parent_id = :fileid";
const char KCopyDeviceIdsFromMetadataIntoDevicesForFileIdStmt[] =
    "INSERT OR IGNORE INTO devices (dev_identifier)   SELECT mv.value     FROM metadata_values AS mv          JOIN "
    "metadata AS md ON md.value_id = mv.id    WHERE md.key IN (metadatakeyid('cont-device-id'), "
    "metadatakeyid('device-id'))      AND md.file_id = :fileid ";
const char KCopyFeValuesStmt[] = "INSERT INTO fe_values (file_id, data, hash)   SELECT :newfileid AS file_id, data, "
                                 "hash     FROM fe_values    WHERE file_id = :fileid";
const char KCopyFileDeviceReferencesFromMetadataIntoFileDevicesForFileIdStmt[] =
    "INSERT INTO file_devices (file_id, devices_id)   SELECT md.file_id, d.id     FROM metadata AS md          JOIN "
    "metadata_values AS mv ON md.value_id = mv.id          JOIN devices AS d ON d.dev_identifier = mv.value    WHERE "
    "md.key IN (metadatakeyid('cont-device-id'), metadatakeyid('device-id'))      AND md.file_id = :fileid ";
const char KCopyFileIntoQuery[] =
    "INSERT INTO files (parent_id, file_type, subtype, file_kind, mod_date, file_size,                    name, "
    "device_type, device_arch, device_id, scanner_version,                    fe_version, place_id)   SELECT "
    ":newparentid AS parent_id, file_type, subtype, file_kind, mod_date, file_size,          name, device_type, "
    "device_arch, device_id, scanner_version, fe_version,          (CASE           WHEN :newparentid = 0 THEN 0        "
    "   WHEN :newparentid IN (select file_id from places) THEN :newparentid           ELSE (select place_id from files "
    "as parent where parent.file_id = :newparentid) END)     FROM files    WHERE file_id = :fileid";
const char KCopyMetadataRefIntoQuery[] = "INSERT INTO metadata (file_id, key, value_id)   SELECT :newfileid AS "
                                         "file_id, key, value_id     FROM metadata    WHERE file_id = :fileid";
const char KDeleteAllFileDevicesForFileStmt[] = "DELETE FROM file_devices  WHERE file_id = :fileid ";
const char KDeleteAncestorBottomRelationStmt[] =
    "DELETE FROM ancestors  WHERE OID IN (SELECT anc.OID                  FROM ancestors anc,                       (  "
    "SELECT :fileid AS file_id, ancestor_id                            FROM ancestors                           WHERE "
    "file_id = :fileid                        UNION                          SELECT a.file_id AS file_id, "
    "b.ancestor_id AS ancestor_id                            FROM ancestors a, ancestors b                           "
    "WHERE a.ancestor_id = :fileid AND b.file_id = :fileid) AS t                 WHERE anc.file_id = t.file_id AND "
    "anc.ancestor_id = t.ancestor_id)";
const char KDeleteAncestorRelationsForNodeStmt[] =
    "DELETE FROM ancestors  WHERE OID IN (SELECT anc.OID                   FROM ancestors AS anc,                      "
    "  (  SELECT a.file_id AS file_id, b.ancestor_id AS ancestor_id                            FROM ancestors AS a, "
    "ancestors AS b                           WHERE b.file_id = :fileid AND a.ancestor_id = :fileid                    "
    "    UNION                          SELECT b.file_id AS file_id, a.file_id AS ancestor_id                          "
    "   FROM ancestors AS a, ancestors AS b                            WHERE a.ancestor_id = :fileid AND b.ancestor_id "
    "= a.file_id                        UNION                          SELECT :fileid AS file_id, ancestor_id          "
    "                   FROM ancestors WHERE file_id = :fileid                        UNION                          "
    "SELECT file_id, :fileid AS ancestor_id                            FROM ancestors WHERE ancestor_id = :fileid) AS "
    "t                 WHERE anc.file_id = t.file_id AND anc.ancestor_id = t.ancestor_id)";
const char KDeleteDescendantTreeStmt[] =
    "DELETE FROM files  WHERE file_id IN (  SELECT :fileid                    UNION                      SELECT "
    "file_id                        FROM ancestors                       WHERE ancestor_id = :fileid)";
const char KDeleteFeValuesTreeStmt[] =
    "DELETE FROM fe_values  WHERE file_id IN (SELECT :fileid                    UNION                    SELECT "
    "file_id                      FROM ancestors                     WHERE ancestor_id = :fileid)";
const char KDeleteMetadataRefTreeStmt[] =
    "DELETE FROM metadata  WHERE file_id IN (  SELECT :fileid                    UNION                      SELECT "
    "file_id                        FROM ancestors                       WHERE ancestor_id = :fileid)";
const char KDeleteMetadataReferencesForFileId[] =
    "DELETE FROM metadata WHERE value_id = :fileid                      AND key IN "
    "(metadatakeyid('zrv-factory-sample'),                             metadatakeyid('zrv-imported-sample'),           "
    "                  metadatakeyid('zrv-recording-sample'),                             metadatakeyid('patch-file'))";
const char KDeleteSearchAggregationTreeStmt[] =
    "DELETE FROM search_aggregation  WHERE ROWID IN (SELECT aggr_id FROM files                   WHERE file_id IN "
    "(SELECT :ancestorid                                      UNION                                     SELECT file_id "
    "                                      FROM ancestors                                      WHERE ancestor_id = "
    ":ancestorid))";
const char KFileFlagsStmt[] = "SELECT flags FROM files WHERE file_id = :fileid ";
const char KFindChildFileQuery[] = "SELECT file_id   FROM files  WHERE parent_id = :parentid    AND name = :name";
const char KFindRootQuery[] = "SELECT f.file_id   FROM files f  WHERE f.parent_id = 0 AND f.name = :name";
const char KGetParentIdQuery[] = "SELECT parent_id, name   FROM files  WHERE file_id = :fileid";
const char KGetPlaceIdQuery[] = "SELECT place_id   FROM files  WHERE file_id = :fileid";
const char KIncrementFeValuesUpdateCount[] =
    "INSERT OR REPLACE INTO fe_values_record (key, value) VALUES (   'update_count',   COALESCE((     SELECT value + 1 "
    "      FROM fe_values_record      WHERE key = 'update_count')     , 0))";
const char KInsertAncestorRelationStmt[] =
    "INSERT INTO ancestors (file_id, ancestor_id)   SELECT t.file_id, t.ancestor_id     FROM (  SELECT :fileid AS "
    "file_id, :parentid AS ancestor_id           UNION             SELECT :fileid AS file_id, ancestor_id              "
    " FROM ancestors              WHERE file_id = :parentid           UNION             SELECT file_id, :parentid AS "
    "ancestor_id               FROM ancestors              WHERE ancestor_id = :fileid           UNION             "
    "SELECT a.file_id AS file_id, b.ancestor_id AS ancestor_id               FROM ancestors a, ancestors b             "
    " WHERE a.ancestor_id = :fileid AND b.file_id = :parentid          ) AS t";
const char KInsertFileStmt[] =
    "INSERT INTO files (parent_id, file_type, file_kind, mod_date, file_size, name,                    flags, "
    "scanner_version, device_type, device_arch, device_id,                    place_id, subtype) SELECT :parentid, "
    ":filetype, :filekind, :moddate, :filesize, :name, :flags,        :scannerversion,        :devicetype, "
    ":device_arch, :deviceid,        (CASE  WHEN :parentid = 0 THEN 0               WHEN :parentid IN (SELECT file_id "
    "FROM places) THEN :parentid               ELSE (SELECT place_id FROM files AS parent WHERE parent.file_id = "
    ":parentid) END),        :subtype";
const char KIsFileAFolderQuery[] = "SELECT file_id   FROM files  WHERE file_id = :fileid    AND file_kind & 0x300 <> 0";
const char KSetVisibilityFlagsForFileStmt[] =
    "UPDATE files    SET flags = (flags & ~:vizflags) | :newvizflags  WHERE file_id = :fileid ";
const char KUpdateFileNameStmt[] = "UPDATE files    SET name = :newname  WHERE file_id = :fileid";
const char KUpdateFileParentIdStmt[] =
    "UPDATE files    SET parent_id = :newparentid,       place_id  = (CASE                     WHEN :newparentid = 0 "
    "THEN 0                     WHEN :newparentid IN (SELECT file_id FROM places) THEN :newparentid                    "
    " ELSE (SELECT place_id FROM files AS parent WHERE parent.file_id = :newparentid) END)  WHERE file_id = :fileid";
const char KUpdateFileStmt[] =
    "UPDATE files    SET file_type = :filetype,        subtype = :subtype,        file_kind = :filekind,        "
    "mod_date = :moddate,        file_size = :filesize,        scanner_version = :scannerversion,        device_type = "
    ":devicetype,        device_arch = :device_arch,        device_id = :deviceid,        flags = flags & ~128  WHERE "
    "file_id = :fileid";
const char KUpdateFileWithoutScannerVersionStmt[] =
    "UPDATE files    SET file_type = :filetype,        subtype = :subtype,        file_kind = :filekind,        "
    "mod_date = :moddate,        file_size = :filesize,        device_type = :devicetype,        device_arch = "
    ":device_arch,        device_id = :deviceid,        flags = flags & ~128  WHERE file_id = :fileid";
const char KUpdateFilesWithPlaceIdAndAncestorToPlaceIdStmt[] =
    "UPDATE files    SET place_id = :toplaceid  WHERE place_id = :placeid    AND file_id IN (SELECT file_id            "
    "          FROM ancestors                     WHERE ancestors.ancestor_id = :ancestorid)";
const char KUpdateHasFeaturesFlagForFileStmt[] =
    " UPDATE files  SET flags = CASE      WHEN EXISTS (SELECT * FROM fe_values AS fv WHERE fv.file_id = :fileid) THEN  "
    "        flags | 1024      ELSE          flags & ~1024      END  WHERE file_id = :fileid";
// The reads of entries, their rows and metadata.
const char KFindFilesByFileNameInFolderQuery[] =
    "SELECT f.file_id, f.parent_id, f.file_type, f.mod_date, f.file_size, f.name   FROM files AS f  WHERE f.file_id IN "
    "(SELECT an.file_id                        FROM ancestors AS an                       WHERE an.ancestor_id = "
    ":ancestorid)    AND f.file_kind & 0x300 = 0    AND f.name LIKE :name ";
const char KFindFilesByFileNameQuery[] =
    "SELECT f.file_id, f.parent_id, f.file_type, f.mod_date, f.file_size, f.name   FROM files AS f  WHERE f.file_id IN "
    "(SELECT an.file_id                        FROM ancestors AS an,                             (SELECT file_id FROM "
    "roots) as r                       WHERE an.ancestor_id = r.file_id)    AND f.file_kind & 0x300 = 0    AND f.name "
    "LIKE :name ";
const char KGetDeviceVirtualPathQuery[] =
    "SELECT mv.value   FROM metadata md, metadata_values mv  WHERE md.value_id = mv.id    AND md.file_id = :fileid    "
    "AND md.key = metadatakeyid('device-path')";
const char KGetFileQuery[] =
    "SELECT file_id, parent_id, file_type, mod_date, file_size, name   FROM files  WHERE file_id = :fileid";
const char KGetMetadataSampleDataForFileId[] =
    "SELECT f.name, f.file_id, f.mod_date, f.file_size, f.file_type, f.subtype, f.use_count, f.place_id, (SELECT "
    "px.name FROM places AS px WHERE px.file_id = f.place_id) AS placeName, f.colors, f.device_type, f.device_id, "
    "f.device_arch, f.edit_source, f.edit_date, f.flags, f.fe_version, 0 AS distance, fileTypeShortName(f.file_type, "
    "f.subtype, f.device_arch) , 1 AS direct_match   FROM files AS f  WHERE f.file_id IN (SELECT md.value_id           "
    "             FROM metadata AS md                       WHERE md.file_id = :fileid                         AND "
    "md.key = :samplekeyid                         AND md.value_id IS NOT NULL)";
const char KGetMetadataValuesForFileQuery[] =
    "SELECT CASE metadatakeytype(md.key)          WHEN 'int'    THEN md.value_id          ELSE 0        END,        "
    "CASE metadatakeytype(md.key)          WHEN 'string' THEN mv.value          ELSE ''        END, md.key   FROM "
    "metadata md LEFT JOIN metadata_values mv ON md.value_id = mv.id  WHERE md.file_id = :fileid";
const char KGetNonTransientMetadataValuesForFileQuery[] =
    "SELECT CASE metadatakeytype(md.key)          WHEN 'int'    THEN md.value_id          ELSE 0        END,        "
    "CASE metadatakeytype(md.key)          WHEN 'string' THEN mv.value          ELSE ''        END, md.key   FROM "
    "metadata md LEFT JOIN metadata_values mv ON md.value_id = mv.id  WHERE md.file_id = :fileid   AND NOT "
    "metadatakeyistransient(md.key)";
const char KGetPlaceAncestorsStmt[] = "SELECT file_id   FROM places   WHERE file_id IN (SELECT ancestor_id             "
                                      "          FROM ancestors                       WHERE file_id = :fileid) ";
const char KGetSamplesWithAncestor[] =
    "SELECT f.name, f.file_id, f.mod_date, f.file_size, f.file_type, f.subtype, f.use_count, f.place_id, (SELECT "
    "px.name FROM places AS px WHERE px.file_id = f.place_id) AS placeName, f.colors, f.device_type, f.device_id, "
    "f.device_arch, f.edit_source, f.edit_date, f.flags, f.fe_version, 0 AS distance, fileTypeShortName(f.file_type, "
    "f.subtype, f.device_arch) , 1 AS direct_match   FROM files AS f  WHERE f.file_id IN (SELECT file_id               "
    "         FROM ancestors                       WHERE ancestor_id = :ancestor_id)    AND f.file_kind & 0x38c4 <> 0";
const char KSqlFileBelowLibraryRoots[] = "SELECT count(*) FROM ancestors AS an  WHERE an.ancestor_id IN (SELECT "
                                         "file_id FROM roots)    AND an.file_id = :fileid";
const char KSqlFileBelowReadOnlyLibraryRootsQuery[] =
    "SELECT COUNT(*) FROM ancestors AS an  WHERE (an.ancestor_id IN (SELECT file_id FROM places                        "
    "     WHERE folder_kind IN (0, 6, 3, 7, 8))         OR an.file_id IN (SELECT file_id FROM places                   "
    "         WHERE folder_kind IN (0, 6, 3, 7, 8)))    AND an.file_id = :fileid ";
const char KSqlGetFileDataQuery[] =
    "SELECT f.name, f.file_id, f.mod_date, f.file_size, f.file_type, f.subtype, f.use_count, f.place_id, (SELECT "
    "px.name FROM places AS px WHERE px.file_id = f.place_id) AS placeName, f.colors, f.device_type, f.device_id, "
    "f.device_arch, f.edit_source, f.edit_date, f.flags, f.fe_version, 0 AS distance, fileTypeShortName(f.file_type, "
    "f.subtype, f.device_arch) , 1 AS direct_match   FROM files AS f  WHERE f.file_id = :fileid";
const char KSqlGetScannerVersionForFileQuery[] =
    "SELECT f.scanner_version   FROM files AS f  WHERE f.file_id = :fileid";
// The pending-flag statements of the import/export component, registered here until that component
// registers its own.
const char KSetPendingReimportFlagForFolderStmt[] = "UPDATE files    SET flags = flags | 64  WHERE file_id = :fileid";
const char KSetPendingExportFlagForColoredFileStmt[] =
    "UPDATE files    SET flags = flags | 32  WHERE colors <> 1    AND file_id = :fileid";

const TStatementDef kFileRecordStatements[] = {
    {"KAllChildrenQuery", KAllChildrenQuery},
    {"KCopyDeviceIdsFromMetadataIntoDevicesForFileIdStmt", KCopyDeviceIdsFromMetadataIntoDevicesForFileIdStmt},
    {"KCopyFeValuesStmt", KCopyFeValuesStmt},
    {"KCopyFileDeviceReferencesFromMetadataIntoFileDevicesForFileIdStmt",
     KCopyFileDeviceReferencesFromMetadataIntoFileDevicesForFileIdStmt},
    {"KCopyFileIntoQuery", KCopyFileIntoQuery},
    {"KCopyMetadataRefIntoQuery", KCopyMetadataRefIntoQuery},
    {"KDeleteAllFileDevicesForFileStmt", KDeleteAllFileDevicesForFileStmt},
    {"KDeleteAncestorBottomRelationStmt", KDeleteAncestorBottomRelationStmt},
    {"KDeleteAncestorRelationsForNodeStmt", KDeleteAncestorRelationsForNodeStmt},
    {"KDeleteDescendantTreeStmt", KDeleteDescendantTreeStmt},
    {"KDeleteFeValuesTreeStmt", KDeleteFeValuesTreeStmt},
    {"KDeleteMetadataRefTreeStmt", KDeleteMetadataRefTreeStmt},
    {"KDeleteMetadataReferencesForFileId", KDeleteMetadataReferencesForFileId},
    {"KDeleteSearchAggregationTreeStmt", KDeleteSearchAggregationTreeStmt},
    {"KFileFlagsStmt", KFileFlagsStmt},
    {"KFindChildFileQuery", KFindChildFileQuery},
    {"KFindFilesByFileNameInFolderQuery", KFindFilesByFileNameInFolderQuery},
    {"KFindFilesByFileNameQuery", KFindFilesByFileNameQuery},
    {"KFindRootQuery", KFindRootQuery},
    {"KGetDeviceVirtualPathQuery", KGetDeviceVirtualPathQuery},
    {"KGetFileQuery", KGetFileQuery},
    {"KGetMetadataSampleDataForFileId", KGetMetadataSampleDataForFileId},
    {"KGetMetadataValuesForFileQuery", KGetMetadataValuesForFileQuery},
    {"KGetNonTransientMetadataValuesForFileQuery", KGetNonTransientMetadataValuesForFileQuery},
    {"KGetParentIdQuery", KGetParentIdQuery},
    {"KGetPlaceAncestorsStmt", KGetPlaceAncestorsStmt},
    {"KGetPlaceIdQuery", KGetPlaceIdQuery},
    {"KGetSamplesWithAncestor", KGetSamplesWithAncestor},
    {"KIncrementFeValuesUpdateCount", KIncrementFeValuesUpdateCount},
    {"KInsertAncestorRelationStmt", KInsertAncestorRelationStmt},
    {"KInsertFileStmt", KInsertFileStmt},
    {"KIsFileAFolderQuery", KIsFileAFolderQuery},
    {"KSetVisibilityFlagsForFileStmt", KSetVisibilityFlagsForFileStmt},
    {"KSqlFileBelowLibraryRoots", KSqlFileBelowLibraryRoots},
    {"KSqlFileBelowReadOnlyLibraryRootsQuery", KSqlFileBelowReadOnlyLibraryRootsQuery},
    {"KSqlGetFileDataQuery", KSqlGetFileDataQuery},
    {"KSqlGetScannerVersionForFileQuery", KSqlGetScannerVersionForFileQuery},
    {"KUpdateFileNameStmt", KUpdateFileNameStmt},
    {"KUpdateFileParentIdStmt", KUpdateFileParentIdStmt},
    {"KUpdateFileStmt", KUpdateFileStmt},
    {"KUpdateFileWithoutScannerVersionStmt", KUpdateFileWithoutScannerVersionStmt},
    {"KUpdateFilesWithPlaceIdAndAncestorToPlaceIdStmt", KUpdateFilesWithPlaceIdAndAncestorToPlaceIdStmt},
    {"KUpdateHasFeaturesFlagForFileStmt", KUpdateHasFeaturesFlagForFileStmt},
    {"KSetPendingReimportFlagForFolderStmt", KSetPendingReimportFlagForFolderStmt},
    {"KSetPendingExportFlagForColoredFileStmt", KSetPendingExportFlagForColoredFileStmt},
};
const std::size_t kFileRecordStatementCount = std::size(kFileRecordStatements);

void TFileDatabase::RegisterStatements() {
    for (const TStatementDef &definition : kFileRecordStatements)
        RegisterStatement(GetRegistry(), definition);
}

TDbStatementRef SRegisteredStatement(TDatabaseControl &database, const char *sql) {
    TDbStatement *statement = TDatabaseControl::FindStatement(database.GetRegistry(), sql);
    if (statement == nullptr)
        TFileDatabase::ThrowIfError(zorvant::database::makeErrorCode(zorvant::database::kDatabaseNotOpen));
    return statement;
}

std::int32_t SNextRowInt(TDbStatementRef &query, std::int32_t fallback) {
    if (!query->Next())
        return fallback;
    query->CheckColumnCount(1);
    std::int32_t value = fallback;
    return query->GetColumnInt(0, value);
}
