/*
 * Holds the SQL that reads and changes library entries, their metadata, keywords, places and
 * visibility, with helpers that fetch a registered statement, run it for one entry or read a
 * single number. The tree is stored twice: files.parent_id names the direct parent, and ancestors
 * pairs an entry with what lies above it at any depth. Both have to change together, and a
 * statement that finds a subtree through ancestors must run before those pairs are deleted.
 * Visibility and other states share the integer files.flags, so updates mask their own bits and
 * keep the rest.
 */
#include "library/FileRecordStatements.h"

#include "library/TFileDatabase.h"
#include "shared/database/database_error.h"

const char KAllChildrenQuery[] = "SELECT file_id   FROM files  WHERE parent_id = :fileid";
// Must run before KCopyFileDeviceReferencesFromMetadataIntoFileDevicesForFileIdStmt, which finds
// devices by the identifiers stored here. OR IGNORE passes over an identifier that would break a
// uniqueness constraint. metadatakeyid is not built into SQLite, so the connection needs that
// function before this text can be prepared.
const char KCopyDeviceIdsFromMetadataIntoDevicesForFileIdStmt[] =
    "INSERT OR IGNORE INTO devices (dev_identifier)   SELECT mv.value     FROM metadata_values AS mv          JOIN "
    "metadata AS md ON md.value_id = mv.id    WHERE md.key IN (metadatakeyid('cont-device-id'), "
    "metadatakeyid('device-id'))      AND md.file_id = :fileid ";
// The new id replaces file_id while data and hash are copied as they are. The copy's feature bit
// is not touched; KUpdateHasFeaturesFlagForFileStmt derives it from these rows afterwards.
const char KCopyFeValuesStmt[] = "INSERT INTO fe_values (file_id, data, hash)   SELECT :newfileid AS file_id, data, "
                                 "hash     FROM fe_values    WHERE file_id = :fileid";
// The join on devices drops an identifier that has no row there yet. The plain INSERT removes no
// older links, so a refresh clears them with KDeleteAllFileDevicesForFileStmt first.
const char KCopyFileDeviceReferencesFromMetadataIntoFileDevicesForFileIdStmt[] =
    "INSERT INTO file_devices (file_id, devices_id)   SELECT md.file_id, d.id     FROM metadata AS md          JOIN "
    "metadata_values AS mv ON md.value_id = mv.id          JOIN devices AS d ON d.dev_identifier = mv.value    WHERE "
    "md.key IN (metadatakeyid('cont-device-id'), metadatakeyid('device-id'))      AND md.file_id = :fileid ";
// Columns not listed, such as flags, use_count, colors and aggr_id, start from the table's
// defaults in the copy. The place follows the new parent: 0 at the top, the parent's id if it is a
// place, else the parent's own place_id. Under folder 12 of place 5 the copy gets 5. The test for
// a place comes before the look-up, because a place's own row may name a different one.
const char KCopyFileIntoQuery[] =
    "INSERT INTO files (parent_id, file_type, subtype, file_kind, mod_date, file_size,                    name, "
    "device_type, device_arch, device_id, scanner_version,                    fe_version, place_id)   SELECT "
    ":newparentid AS parent_id, file_type, subtype, file_kind, mod_date, file_size,          name, device_type, "
    "device_arch, device_id, scanner_version, fe_version,          (CASE           WHEN :newparentid = 0 THEN 0        "
    "   WHEN :newparentid IN (select file_id from places) THEN :newparentid           ELSE (select place_id from files "
    "as parent where parent.file_id = :newparentid) END)     FROM files    WHERE file_id = :fileid";
// Copies the links and not the strings: value_id goes over unchanged, so both entries refer to the
// same metadata_values row, or hold the same number where the key is an integer one.
const char KCopyMetadataRefIntoQuery[] = "INSERT INTO metadata (file_id, key, value_id)   SELECT :newfileid AS "
                                         "file_id, key, value_id     FROM metadata    WHERE file_id = :fileid";
const char KDeleteAllFileDevicesForFileStmt[] = "DELETE FROM file_devices  WHERE file_id = :fileid ";
// Cuts a subtree off from everything above it but keeps the pairs inside it, as a move needs. In 1
// > 2 > 3 > 4 with :fileid 3 it deletes (3,2), (3,1), (4,2) and (4,1), while (4,3) stays.
// KInsertAncestorRelationStmt then ties the subtree to its new parent.
const char KDeleteAncestorBottomRelationStmt[] =
    "DELETE FROM ancestors  WHERE OID IN (SELECT anc.OID                  FROM ancestors anc,                       (  "
    "SELECT :fileid AS file_id, ancestor_id                            FROM ancestors                           WHERE "
    "file_id = :fileid                        UNION                          SELECT a.file_id AS file_id, "
    "b.ancestor_id AS ancestor_id                            FROM ancestors a, ancestors b                           "
    "WHERE a.ancestor_id = :fileid AND b.file_id = :fileid) AS t                 WHERE anc.file_id = t.file_id AND "
    "anc.ancestor_id = t.ancestor_id)";
// Goes further than KDeleteAncestorBottomRelationStmt and also removes the pairs inside the
// subtree, as a deletion needs. In 1 > 2 > 3 > 4 with :fileid 2 the four parts give (3,1) and
// (4,1), then (4,3), then (2,1), then (3,2) and (4,2), which leaves no pair.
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
// The UNION with :fileid adds the top entry, which ancestors does not pair with itself. Run it
// after the other tree deletions: KDeleteSearchAggregationTreeStmt still needs the files rows to
// find its own.
const char KDeleteDescendantTreeStmt[] =
    "DELETE FROM files  WHERE file_id IN (  SELECT :fileid                    UNION                      SELECT "
    "file_id                        FROM ancestors                       WHERE ancestor_id = :fileid)";
const char KDeleteFeValuesTreeStmt[] =
    "DELETE FROM fe_values  WHERE file_id IN (SELECT :fileid                    UNION                    SELECT "
    "file_id                      FROM ancestors                     WHERE ancestor_id = :fileid)";
const char KDeleteMetadataRefTreeStmt[] =
    "DELETE FROM metadata  WHERE file_id IN (  SELECT :fileid                    UNION                      SELECT "
    "file_id                        FROM ancestors                       WHERE ancestor_id = :fileid)";
// Deletes links that point to the entry, not the entry's own metadata: under these four keys
// value_id holds a file id. The key filter is essential, since under other keys the same number
// can be a string's id or a plain integer.
const char KDeleteMetadataReferencesForFileId[] =
    "DELETE FROM metadata WHERE value_id = :fileid                      AND key IN "
    "(metadatakeyid('zrv-factory-sample'),                             metadatakeyid('zrv-imported-sample'),           "
    "                  metadatakeyid('zrv-recording-sample'),                             metadatakeyid('patch-file'))";
// Reaches the search rows through files.aggr_id, so both the files rows and the ancestor pairs
// must still exist. Its parameter is :ancestorid, which SExecuteForFile does not bind.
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
// The first run finds no row, so the subquery is NULL and COALESCE stores 0; later runs store 1, 2
// and so on. REPLACE depends on key being unique, otherwise rows would pile up.
const char KIncrementFeValuesUpdateCount[] =
    "INSERT OR REPLACE INTO fe_values_record (key, value) VALUES (   'update_count',   COALESCE((     SELECT value + 1 "
    "      FROM fe_values_record      WHERE key = 'update_count')     , 0))";
// Links an entry and all it holds to a parent and all above that parent. Putting 3 > 4 under 2 in
// 1 > 2 adds (3,2), (3,1), (4,2) and (4,1). The parent's own pairs must already be there, so a
// tree is built from the top down. UNION drops repeats within this result but does not look for
// pairs the table already has.
const char KInsertAncestorRelationStmt[] =
    "INSERT INTO ancestors (file_id, ancestor_id)   SELECT t.file_id, t.ancestor_id     FROM (  SELECT :fileid AS "
    "file_id, :parentid AS ancestor_id           UNION             SELECT :fileid AS file_id, ancestor_id              "
    " FROM ancestors              WHERE file_id = :parentid           UNION             SELECT file_id, :parentid AS "
    "ancestor_id               FROM ancestors              WHERE ancestor_id = :fileid           UNION             "
    "SELECT a.file_id AS file_id, b.ancestor_id AS ancestor_id               FROM ancestors a, ancestors b             "
    " WHERE a.ancestor_id = :fileid AND b.file_id = :parentid          ) AS t";
// A SELECT without FROM yields exactly one row and lets :parentid, bound once, serve both the
// column and the choice of place. The parent's row must exist first, or the inner look-up gives
// NULL.
const char KInsertFileStmt[] =
    "INSERT INTO files (parent_id, file_type, file_kind, mod_date, file_size, name,                    flags, "
    "scanner_version, device_type, device_arch, device_id,                    place_id, subtype) SELECT :parentid, "
    ":filetype, :filekind, :moddate, :filesize, :name, :flags,        :scannerversion,        :devicetype, "
    ":device_arch, :deviceid,        (CASE  WHEN :parentid = 0 THEN 0               WHEN :parentid IN (SELECT file_id "
    "FROM places) THEN :parentid               ELSE (SELECT place_id FROM files AS parent WHERE parent.file_id = "
    ":parentid) END),        :subtype";
// Either bit of 0x300 marks a folder, and no row means a plain file or an unknown id. In SQLite &
// binds tighter than <>, unlike in C, so the mask needs no parentheses.
const char KIsFileAFolderQuery[] = "SELECT file_id   FROM files  WHERE file_id = :fileid    AND file_kind & 0x300 <> 0";
// Clears the bits of :vizflags, then sets those of :newvizflags: flags 1027 with mask 3 and new
// value 2 become 1026. The new value is not masked, so it must lie within the mask or it changes
// other states.
const char KSetVisibilityFlagsForFileStmt[] =
    "UPDATE files    SET flags = (flags & ~:vizflags) | :newvizflags  WHERE file_id = :fileid ";
const char KUpdateFileNameStmt[] = "UPDATE files    SET name = :newname  WHERE file_id = :fileid";
// Moves the one row. Entries below keep their old place_id until
// KUpdateFilesWithPlaceIdAndAncestorToPlaceIdStmt runs, and the ancestor pairs need their own
// delete and insert.
const char KUpdateFileParentIdStmt[] =
    "UPDATE files    SET parent_id = :newparentid,       place_id  = (CASE                     WHEN :newparentid = 0 "
    "THEN 0                     WHEN :newparentid IN (SELECT file_id FROM places) THEN :newparentid                    "
    " ELSE (SELECT place_id FROM files AS parent WHERE parent.file_id = :newparentid) END)  WHERE file_id = :fileid";
const char KUpdateFileStmt[] =
    "UPDATE files    SET file_type = :filetype,        subtype = :subtype,        file_kind = :filekind,        "
    "mod_date = :moddate,        file_size = :filesize,        scanner_version = :scannerversion,        device_type = "
    ":devicetype,        device_arch = :device_arch,        device_id = :deviceid,        flags = flags & ~128  WHERE "
    "file_id = :fileid";
// Matches KUpdateFileStmt except that the stored scanner_version is kept. Both clear bit 128 and
// leave the other flags, the name and the parent as they are.
const char KUpdateFileWithoutScannerVersionStmt[] =
    "UPDATE files    SET file_type = :filetype,        subtype = :subtype,        file_kind = :filekind,        "
    "mod_date = :moddate,        file_size = :filesize,        device_type = :devicetype,        device_arch = "
    ":device_arch,        device_id = :deviceid,        flags = flags & ~128  WHERE file_id = :fileid";
// The test on the old place spares entries below :ancestorid that belong to another, nested place.
// The ancestor itself is not covered, since it has no pair with itself.
const char KUpdateFilesWithPlaceIdAndAncestorToPlaceIdStmt[] =
    "UPDATE files    SET place_id = :toplaceid  WHERE place_id = :placeid    AND file_id IN (SELECT file_id            "
    "          FROM ancestors                     WHERE ancestors.ancestor_id = :ancestorid)";
// Derives the bit from the rows actually present, so it has to run after features are added,
// copied or deleted.
const char KUpdateHasFeaturesFlagForFileStmt[] =
    " UPDATE files  SET flags = CASE      WHEN EXISTS (SELECT * FROM fe_values AS fv WHERE fv.file_id = :fileid) THEN  "
    "        flags | 1024      ELSE          flags & ~1024      END  WHERE file_id = :fileid";
// The reads of entries, their rows and metadata.
const char KFindFilesByFileNameInFolderQuery[] =
    "SELECT f.file_id, f.parent_id, f.file_type, f.mod_date, f.file_size, f.name   FROM files AS f  WHERE f.file_id IN "
    "(SELECT an.file_id                        FROM ancestors AS an                       WHERE an.ancestor_id = "
    ":ancestorid)    AND f.file_kind & 0x300 = 0    AND f.name LIKE :name ";
// LIKE treats % and _ in :name as wildcards and, by SQLite's default, ignores the case of ASCII
// letters. Using IN instead of a join returns a file once even when it lies below two roots.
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
// value_id has two meanings: the number itself for an integer key, the id of a string otherwise.
// The LEFT JOIN keeps integers that match no string, and the CASE hides a string whose id happens
// to equal the number. An integer 7 comes out as 7, an empty text and the key.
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
// The second test takes in an entry that is itself such a place. The result counts pairs, so it
// tells zero from non-zero and is no count of places.
const char KSqlFileBelowReadOnlyLibraryRootsQuery[] =
    "SELECT COUNT(*) FROM ancestors AS an  WHERE (an.ancestor_id IN (SELECT file_id FROM places                        "
    "     WHERE folder_kind IN (0, 6, 3, 7, 8))         OR an.file_id IN (SELECT file_id FROM places                   "
    "         WHERE folder_kind IN (0, 6, 3, 7, 8)))    AND an.file_id = :fileid ";
// Yields the twenty columns SReadFileData expects, in its order; the constants 0 and 1 fill the
// positions of distance and direct_match. The place name comes from a subquery, so an entry
// without a matching place still returns a row, with NULL for the name.
const char KSqlGetFileDataQuery[] =
    "SELECT f.name, f.file_id, f.mod_date, f.file_size, f.file_type, f.subtype, f.use_count, f.place_id, (SELECT "
    "px.name FROM places AS px WHERE px.file_id = f.place_id) AS placeName, f.colors, f.device_type, f.device_id, "
    "f.device_arch, f.edit_source, f.edit_date, f.flags, f.fe_version, 0 AS distance, fileTypeShortName(f.file_type, "
    "f.subtype, f.device_arch) , 1 AS direct_match   FROM files AS f  WHERE f.file_id = :fileid";
const char KSqlGetScannerVersionForFileQuery[] =
    "SELECT f.scanner_version   FROM files AS f  WHERE f.file_id = :fileid";
// Metadata rows with their shared string values, the search row, the subtype, and the user and cloud data of an
// entry.
const char KDeleteMetadataRefStmt[] = "DELETE FROM metadata  WHERE file_id = :fileid";
// Run before KInsertMetadataValueStmt, so that an equal string is stored once and shared. The id
// found or created then goes into KInsertMetadataRefValueStmt as :valueid.
const char KFindMetadataValueQuery[] = "SELECT id FROM metadata_values WHERE value = :value";
const char KInsertMetadataRefValueStmt[] =
    "INSERT INTO metadata (file_id, key, value_id)   VALUES (:fileid, :key, :valueid)";
const char KInsertMetadataValueStmt[] = "INSERT INTO metadata_values (value) VALUES (:value)";
const char KSqlGetFileNameByIdQuery[] = "SELECT name   FROM files  WHERE file_id = :fileid";
// The rowid of the new row is what KSqlSetAggrIdOnFileStmt stores in the entry, and by which
// KDeleteSearchAggregationTreeStmt finds it again.
const char KSqlInsertSearchAggregationStmt[] = "INSERT INTO search_aggregation (sys, tags) VALUES (:sys, :tags)";
const char KSqlSetAggrIdOnFileStmt[] =
    "UPDATE files    SET aggr_id = :aggrid,        md_version = :mdversion  WHERE file_id = :fileid";
const char KUpdateSubtypeStmt[] = "UPDATE files    SET subtype = :subtype  WHERE file_id = :fileid";
const char KSqlGetUserDataQuery[] =
    "SELECT f.file_id, f.use_count, f.colors   FROM files AS f WHERE f.file_id = :fileid ";
// :syncflag is joined in without a mask, so it has to be 256 for a synced entry and 0 otherwise;
// any other bit would change an unrelated state.
const char KUpdateCloudManagerDataStmt[] =
    "UPDATE files    SET edit_source = :editsource,        edit_date = :editdate,        flags = (flags & ~256) | "
    ":syncflag  WHERE file_id = :fileid";
// Small reads of the tree.
const char KCountChildrenQuery[] = "SELECT COUNT(*)   FROM files  WHERE parent_id = :fileid";
// The entry itself is among the rows, as nothing excludes it. For an unknown id the inner SELECT
// is NULL, which equals no parent_id, so the result is empty.
const char KSiblingsQuery[] =
    "SELECT f.name, f.file_id, f.mod_date, f.file_size, f.file_type, f.subtype, f.use_count, f.place_id, (SELECT "
    "px.name FROM places AS px WHERE px.file_id = f.place_id) AS placeName, f.colors, f.device_type, f.device_id, "
    "f.device_arch, f.edit_source, f.edit_date, f.flags, f.fe_version, 0 AS distance, fileTypeShortName(f.file_type, "
    "f.subtype, f.device_arch) , 1 AS direct_match   FROM files AS f  WHERE f.parent_id = (SELECT parent_id            "
    "             FROM files                        WHERE file_id = :fileid ) ";
const char KSqlGetFileTypeForFileQuery[] = "SELECT f.file_type   FROM files AS f  WHERE f.file_id = :fileid";
// Keyword, pack and plug-in entries, the keyword links of entries and the working set of user keywords.
const char KAssignKeywordToFileStmt[] = "INSERT INTO keywords (file_id, keyw_id)        VALUES (:fileid, :keywid) ";
const char KDeleteKeywordMappingStmt[] = "DELETE FROM keywords  WHERE file_id = :fileid    AND keyw_id = :keywid ";
const char KDropAllUserKeywordsStmt[] = "DELETE FROM userkeywords";
const char KFindKeywordInFolderQuery[] =
    "SELECT f.file_id   FROM files AS f  WHERE f.parent_id = :parentid    AND f.name = :name ";
// The parameter is :parent_id here, while the keyword and plug-in look-ups next to it use
// :parentid; a binding has to use the exact spelling.
const char KFindPackInFolderQuery[] = "SELECT f.file_id   FROM files AS f  WHERE f.parent_id = :parent_id    AND "
                                      "f.name = :name    AND f.file_type = :filetype ";
// The device id keeps apart plug-ins that share a name within one folder.
const char KFindPluginInFolderQuery[] = "SELECT f.file_id   FROM files AS f  WHERE f.parent_id = :parentid    AND "
                                        "f.name = :name    AND f.device_id = :deviceid";
const char KInsertUserKeywordsStmt[] = "INSERT INTO userkeywords (file_id)   VALUES (:fileid) ";
const char KKeywordIdsForFileQuery[] = "SELECT keyw_id   FROM keywords  WHERE file_id = :fileid";
// Places, unavailable places and virtual folders.
const char KGetPluginsPlaceIdQuery[] = "SELECT file_id FROM places WHERE folder_kind = 10";
// Has to precede the insertion of entries below the place: KInsertFileStmt looks in this table to
// decide whether the parent is a place, and would otherwise take over the parent's own place_id.
const char KInsertLibraryFolderStmt[] =
    "INSERT INTO places (file_id, folder_kind, name) VALUES (:fileid, :kind, :name)";
const char KInsertUnavailPlaceStmt[] = "INSERT INTO unavail_places (file_id) VALUES (:fileid)";
const char KSqlInsertVFolderPatternStmt[] =
    "INSERT INTO vfolder_patterns (vfolder_id, name)        VALUES (:vfolderid, :name) ";
const char KSqlInsertVFolderStmt[] = "INSERT INTO vfolders (group_id, name)        VALUES (:groupid, :name) ";
const char KSqlLoadLibraryFoldersFileIdStmt[] = "SELECT file_id FROM places";
const char KUpdateFilesWithPlaceIdToPlaceIdStmt[] =
    "UPDATE files    SET place_id = :toplaceid  WHERE place_id = :placeid";
// The visibility bits (1 and 2) over subtrees and the virtual-folder reconsideration mark (512). A folder-info
// folder (named 'Zorvant Folder Info', of a folder kind) and everything below it are left out unless the statement
// says otherwise; 2021027885 is 'xvp-', the type of Vexa device files.
const char KMarkFilesForVirtualFolderReconsiderationInTreeStmt[] =
    "UPDATE files    SET flags = flags | 512  WHERE file_id IN (SELECT f.file_id                      FROM files AS f  "
    "                         JOIN places AS p ON p.file_id = f.place_id                     WHERE p.folder_kind IN "
    "(0, 3, 6, 8)                       AND f.file_kind & :filemask <> 0 )    AND file_id IN (SELECT file_id           "
    "           FROM ancestors                     WHERE ancestor_id = :rootid                    UNION                "
    "    SELECT :rootid                   )";
// Covers the whole library where the statement before it stays below :rootid. One common bit with
// :filemask is enough, and an entry whose place_id has no places row falls out of the join.
const char KMarkFilesForVirtualFolderReconsiderationStmt[] =
    "UPDATE files    SET flags = flags | 512  WHERE file_id IN (SELECT f.file_id                      FROM files AS f  "
    "                         JOIN places AS p ON p.file_id = f.place_id                     WHERE p.folder_kind IN "
    "(0, 3, 6, 8)                       AND f.file_kind & :filemask <> 0 )";
// Sets bits and clears none. SQLite evaluates UNION and EXCEPT from left to right with equal rank,
// so both exclusions apply to everything gathered before them; a UNION added at the end would
// bring excluded entries back.
const char KResetAllDeviceFolderVisibilityFlagsStmt[] =
    "WITH device_folders AS (SELECT md.file_id FROM metadata AS md WHERE md.key IN (metadatakeyid('device-folder'), "
    "metadatakeyid('device-folder-equivalent'))) UPDATE files SET flags = flags | :vizflags WHERE file_id IN (SELECT "
    "file_id FROM device_folders UNION SELECT file_id FROM ancestors WHERE ancestor_id IN (SELECT file_id FROM "
    "device_folders) EXCEPT SELECT file_id FROM ancestors WHERE ancestor_id IN (SELECT file_id FROM files WHERE name = "
    "'Zorvant Folder Info' AND file_kind & 0x300 <> 0) EXCEPT SELECT file_id FROM files WHERE name = 'Zorvant Folder "
    "Info' AND file_kind & 0x300 <> 0)";
const char KResetVirtualFolderReconsiderationFlagStmt[] =
    "UPDATE files    SET flags = flags & ~512 WHERE file_id = :fileid";
// The test for an empty device_id matters: without it one device file lacking an identifier would
// match each preset that has none either.
const char KResetVisibilityForPresetsOfDevicesByProductIdStmt[] =
    "UPDATE files SET flags = flags | :vizflags WHERE file_kind & 0x020 <> 0 AND place_id IN (SELECT file_id FROM "
    "places WHERE folder_kind IN (0, 6)) AND device_id IN (SELECT kxd.device_id FROM files AS kxd WHERE kxd.file_type "
    "= 2021027885 AND kxd.device_id <> '' AND kxd.file_id IN (SELECT file_id FROM metadata WHERE key = "
    "metadatakeyid('patch-product-ids')))";
const char KSetDeviceFolderVisibilityFlagsForFilesStmt[] =
    "WITH device_folders AS (SELECT md.file_id FROM metadata AS md JOIN metadata_values AS mv ON md.value_id = mv.id "
    "WHERE md.key IN (metadatakeyid('device-folder'), metadatakeyid('device-folder-equivalent')) AND mv.value = "
    ":deviceid) UPDATE files SET flags = (flags & ~:vizflags) | :newvizflags WHERE file_id IN (SELECT file_id FROM "
    "device_folders UNION SELECT file_id FROM ancestors WHERE ancestor_id IN (SELECT file_id FROM device_folders) "
    "EXCEPT SELECT file_id FROM ancestors WHERE ancestor_id IN (SELECT file_id FROM files WHERE name = 'Zorvant Folder "
    "Info' AND file_kind & 0x300 <> 0) EXCEPT SELECT file_id FROM files WHERE name = 'Zorvant Folder Info' AND "
    "file_kind & 0x300 <> 0)";
// Has no WHERE and so reaches folder-info entries too. Run after a selective statement, it would
// overwrite what that one set under the same mask.
const char KSetVisibilityFlagsForAllFilesStmt[] = "UPDATE files    SET flags = (flags & ~:vizflags) | :newvizflags ";
const char KSetVisibilityFlagsForFilesStmt[] =
    "UPDATE files    SET flags = (flags & ~:vizflags) | :newvizflags   WHERE file_id IN (SELECT file_id FROM ancestors "
    "WHERE ancestor_id = :folderid                     UNION                     SELECT :folderid                     "
    "EXCEPT                                         SELECT file_id FROM ancestors                      WHERE "
    "ancestor_id IN (SELECT file_id FROM files                                             WHERE name = 'Zorvant "
    "Folder Info'                                               AND file_kind & 0x300 <> 0)                     EXCEPT "
    "                    SELECT file_id FROM files                      WHERE name = 'Zorvant Folder Info'             "
    "           AND file_kind & 0x300 <> 0                    ) ";
const char KSetVisibilityFlagsForFilesUnconditionallyStmt[] =
    "UPDATE files    SET flags = (flags & ~:vizflags) | :newvizflags   WHERE file_id IN (SELECT file_id FROM ancestors "
    "WHERE ancestor_id = :folderid                     UNION                     SELECT :folderid) ";
// Finds the folder-info entries by name alone, without the folder-kind test used elsewhere, and
// covers each one in the library with its whole subtree.
const char KSetVisibilityFlagsForZorvantFolderInfoRecursively[] =
    "WITH zfi_ids AS (      SELECT file_id FROM files WHERE name = 'Zorvant Folder Info') UPDATE files    SET flags = "
    "(flags & ~:vizflags) | :newvizflags  WHERE file_id IN (      SELECT file_id FROM zfi_ids       UNION      SELECT "
    "file_id FROM ancestors WHERE ancestor_id IN (             SELECT file_id FROM zfi_ids)) ";
// A device is foreign when it lists product ids but :productid is not among them. With ids 5 and
// 9, product 9 makes it own and product 7 makes it foreign; a device that lists none is left
// alone. The mask is fixed at 3, so just the new bits are bound.
const char KSetVisibilityForDeviceFoldersByProductIdStmt[] =
    "WITH kxd_devices_with_foreign_product_id AS (SELECT kxd.device_id FROM files AS kxd WHERE kxd.file_type = "
    "2021027885 AND kxd.device_id <> '' AND kxd.file_id IN (SELECT file_id FROM metadata WHERE key = "
    "metadatakeyid('patch-product-ids')) AND kxd.file_id NOT IN (SELECT file_id FROM metadata WHERE key = "
    "metadatakeyid('patch-product-ids') AND value_id = :productid)), kxd_device_folders_with_foreign_product_id AS "
    "(SELECT md.file_id FROM metadata AS md JOIN metadata_values AS mv ON md.value_id = mv.id WHERE md.key IN "
    "(metadatakeyid('device-folder'), metadatakeyid('device-folder-equivalent')) AND mv.value IN (SELECT device_id "
    "FROM kxd_devices_with_foreign_product_id)) UPDATE files SET flags = (flags & ~3) | :newvizflags WHERE file_id IN "
    "(SELECT file_id FROM kxd_device_folders_with_foreign_product_id UNION SELECT file_id FROM ancestors WHERE "
    "ancestor_id IN (SELECT file_id FROM kxd_device_folders_with_foreign_product_id) EXCEPT SELECT file_id FROM "
    "ancestors WHERE ancestor_id IN (SELECT file_id FROM files WHERE name = 'Zorvant Folder Info' AND file_kind & "
    "0x300 <> 0) EXCEPT SELECT file_id FROM files WHERE name = 'Zorvant Folder Info' AND file_kind & 0x300 <> 0)";
// Here :vizflags is the new value and not the mask, which is fixed at 3. Callers that switch
// between this and the mask-based statements must bind accordingly.
const char KSetVisibilityForPresetsOfDevicesByProductIdStmt[] =
    "WITH kxd_devices_with_foreign_product_id AS (SELECT kxd.device_id FROM files AS kxd WHERE kxd.file_type = "
    "2021027885 AND kxd.device_id <> '' AND kxd.file_id IN (SELECT file_id FROM metadata WHERE key = "
    "metadatakeyid('patch-product-ids')) AND kxd.file_id NOT IN (SELECT file_id FROM metadata WHERE key = "
    "metadatakeyid('patch-product-ids') AND value_id = :productid)) UPDATE files SET flags = (flags & ~3) | :vizflags "
    "WHERE file_kind & 0x020 <> 0 AND place_id IN (SELECT file_id FROM places WHERE folder_kind IN (0, 6)) AND "
    "device_id IN (SELECT device_id FROM kxd_devices_with_foreign_product_id)";
// Sets bit 2 and clears bit 1, so flags 1025 become 1026. There is nothing to bind; the value 1 in
// the metadata row is what marks a hidden folder.
const char KSetVisibilityForUnbrowsableFoldersStmt[] =
    "WITH hidden_folders AS (SELECT file_id FROM metadata WHERE key = metadatakeyid('folder-hidden-in-browse') AND "
    "value_id = 1) UPDATE files SET flags = (flags & ~3) | 2 WHERE file_id IN (SELECT file_id FROM hidden_folders "
    "UNION SELECT file_id FROM ancestors WHERE ancestor_id IN (SELECT file_id FROM hidden_folders) EXCEPT SELECT "
    "file_id FROM ancestors WHERE ancestor_id IN (SELECT file_id FROM files WHERE name = 'Zorvant Folder Info' AND "
    "file_kind & 0x300 <> 0) EXCEPT SELECT file_id FROM files WHERE name = 'Zorvant Folder Info' AND file_kind & 0x300 "
    "<> 0)";

// Finds the registry's own prepared statement and wraps it in a reference that resets it when
// released, so the caller must keep that reference while it reads rows. A null result becomes an
// exception, which covers an unregistered text as well as a closed database.
TDbStatementRef SRegisteredStatement(TDatabaseControl &database, const char *sql) {
    TDbStatement *statement = TDatabaseControl::FindStatement(database.GetRegistry(), sql);
    if (statement == nullptr)
        TFileDatabase::ThrowIfError(zorvant::database::makeErrorCode(zorvant::database::kDatabaseNotOpen));
    return statement;
}

// Suits statements whose one parameter is :fileid; those that need further values have to be bound
// by their caller. The local reference releases the statement on return and also when binding or
// execution throws.
void SExecuteForFile(TDatabaseControl &database, const char *sql, std::int32_t fileId) {
    TDbStatementRef statement = SRegisteredStatement(database, sql);
    statement->BindInt(":fileid", fileId);
    statement->Execute();
}

// Each call steps one row further and looks at column 0 alone, so a query with several rows gives
// them in turn. When no row is left the fallback comes back and no column is touched.
std::int32_t SNextRowInt(TDbStatementRef &query, std::int32_t fallback) {
    if (!query->Next())
        return fallback;
    query->CheckColumnCount(1);
    std::int32_t value = fallback;
    return query->GetColumnInt(0, value);
}
