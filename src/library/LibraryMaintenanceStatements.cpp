/*
 * Holds the SQL that empties the place and virtual folder tables, reads what a rescan compares and
 * removes rows that nothing refers to any more. Subtrees are found through the ancestors table, so
 * its rows must be current when these statements run. The order of the clean-ups matters: dangling
 * keyword rows still protect their keywords, and deleting keyword entries from files can leave
 * ancestor and search rows for the later statements to remove.
 */
#include "library/LibraryMaintenanceStatements.h"

const char KDeleteAllFromLibraryFoldersStmt[] = "DELETE FROM places";
const char KDeleteAllFromUnavailPlaceStmt[] = "DELETE FROM unavail_places";
const char KLoadLibraryRootsStmt[] = "SELECT file_id, folder_kind, name FROM roots";
const char KSetModDateStmt[] = "UPDATE files    SET mod_date = :moddate  WHERE file_id = :fileid";
// Pattern rows name their folder by vfolder_id, so emptying vfolders alone would leave patterns
// without a folder.
const char KSqlDeleteAllVFolderPatternsStmt[] = "DELETE FROM vfolder_patterns";
const char KSqlDeleteAllVFoldersStmt[] = "DELETE FROM vfolders";
// The level counts only ancestors that are places: a place with two other places above it gets 2,
// however many ordinary folders lie between.
const char KUpdateLibraryFoldersLevelStmt[] =
    "UPDATE places   SET level =     (SELECT COUNT(*) FROM ancestors        INNER JOIN places AS all_places        ON "
    "ancestors.ancestor_id = all_places.file_id          WHERE ancestors.file_id = places.file_id); ";
// Gives one row or none. The UNION adds the entry itself to its descendants. In SQLite & binds
// tighter than =, so the flag test needs no parentheses, unlike in C.
const char KHasOutdatedFilesQuery[] =
    "SELECT 1  WHERE EXISTS (SELECT 1                  FROM files                 WHERE file_id IN (SELECT :fileid     "
    "                              UNION                                   SELECT file_id                              "
    "       FROM ancestors                                    WHERE ancestor_id = :fileid)                   AND flags "
    "& 128 = 128) ";
const char KSqlDescendantXmpFilesQuery[] =
    "SELECT file_id   FROM files  WHERE file_id in (SELECT :rootid                    UNION                    SELECT "
    "file_id                      FROM ancestors                     WHERE ancestor_id = :rootid)    AND file_type = "
    "2020438061 ";
// The inner SELECT yields the date of Properties.cfg in the entry's 'Zorvant Folder Info' folder,
// or NULL without one. The columns start with name and place_id, while the folder query below
// starts with file_id, place_id and name, so column positions differ between the two.
const char KSqlFileDataForRescanningQuery[] =
    "SELECT f.name, f.place_id, f.file_type, f.mod_date, f.file_size, f.md_version,        f.scanner_version, "
    "f.fe_version,        (SELECT mod_date FROM files          WHERE name = 'Properties.cfg'            AND parent_id "
    "IN (SELECT file_id FROM files                               WHERE name = 'Zorvant Folder Info'                    "
    "             AND parent_id = :fileid)),        f.flags, f.colors   FROM files AS f  WHERE f.file_id = :fileid";
// Lists direct children only, as it goes by parent_id and not by ancestors.
const char KSqlFilesInFolderForRescanQuery[] =
    "SELECT f.file_id, f.place_id, f.name, f.file_type, f.mod_date, f.file_size,        f.md_version, "
    "f.scanner_version, f.fe_version,        (SELECT mod_date FROM files          WHERE name = 'Properties.cfg'        "
    "    AND parent_id IN (SELECT file_id FROM files                               WHERE name = 'Zorvant Folder Info'  "
    "                               AND parent_id = f.file_id)),        f.flags, f.colors   FROM files AS f  WHERE "
    "f.parent_id = :parentid";
// The first branch finds files below a root that carry a Vexa device name but no 'patch-file'
// entry; the second finds 'patch-file' entries whose value_id, here a file id, matches no file.
// The three names are written out and must stay equal to the ZRV_VEXA_ macros.
const char KSqlFilesWithBrokenPatchRefQuery[] =
    "SELECT f.file_id   FROM files f, metadata md, metadata_values mv,        (SELECT file_id FROM ancestors          "
    "WHERE ancestor_id IN (SELECT file_id FROM roots)) AS an  WHERE f.file_id = md.file_id    AND md.key = "
    "metadatakeyid('device-name')    AND f.file_type = :xprfiletypeid    AND md.value_id = mv.id    AND mv.value IN "
    "('Vexa Instrument',                     'Vexa Audio Effect',                     'Vexa MIDI Effect')    AND "
    "f.file_id = an.file_id    AND f.file_id NOT IN (SELECT file_id FROM metadata                           WHERE key "
    "= metadatakeyid('patch-file')) UNION SELECT md.file_id FROM metadata md LEFT JOIN files f     ON md.value_id = "
    "f.file_id  WHERE md.key = metadatakeyid('patch-file')    AND f.file_id is NULL";
const char KDeleteDanglingKeywords[] =
    "DELETE FROM keywords  WHERE file_id NOT IN (SELECT DISTINCT file_id FROM files) ";
const char KDeleteUnreferencedAncestorEntriesStmt[] =
    "DELETE FROM ancestors  WHERE ancestor_id in (SELECT ancestor_id                          FROM ancestors           "
    "              WHERE ancestor_id NOT IN (SELECT file_id FROM files))     OR file_id IN (SELECT file_id             "
    "         FROM ancestors                     WHERE file_id NOT IN (SELECT file_id FROM files)) ";
// Candidates are the entries below '<keywords>'. Protected are keywords that a keywords row or
// userkeywords names, together with their ancestors: if only "Drums|Kicks" is assigned, "Drums"
// stays as well, or the path would lose its upper level.
const char KDeleteUnreferencedKeywordsStmt[] =
    "WITH all_keywords (file_id) AS (   SELECT file_id     FROM ancestors    WHERE ancestor_id IN (SELECT file_id      "
    "                      FROM files                           WHERE name = '<keywords>') ), protected_keywords "
    "(keyw_id) AS (   SELECT DISTINCT keyw_id     FROM keywords    WHERE keyw_id IN all_keywords   UNION   SELECT "
    "file_id AS keyw_id     FROM userkeywords ) DELETE FROM files  WHERE file_id IN (    SELECT f.file_id      FROM "
    "files AS f     WHERE f.file_id IN all_keywords       AND EXISTS (         SELECT 1           FROM files AS f2     "
    "           LEFT JOIN keywords AS kw ON kw.keyw_id = f2.file_id          WHERE kw.file_id IS NULL            AND "
    "f2.file_id = f.file_id            AND f2.file_id NOT IN (              SELECT ancestor_id                FROM "
    "ancestors               WHERE file_id IN protected_keywords              UNION              SELECT keyw_id        "
    "        FROM protected_keywords         ))) ";
// The type test belongs in the join: value_id of other keys can hold something else, such as the
// file id under 'patch-file', and an equal number there must not keep an unused text alive.
const char KDeleteUnreferencedMetadataValuesStmt[] =
    "DELETE FROM metadata_values  WHERE id IN (SELECT mv.id                 FROM metadata_values AS mv LEFT JOIN "
    "metadata AS md                          ON mv.id = md.value_id                  AND metadatakeytype(md.key) = "
    "'string'                WHERE md.value_id IS NULL);";
// Needs the 8 marks still in place; flags of 9 become 137.
const char KMarkUnusedFilesAsOutdatedStmt[] =
    "UPDATE files    SET flags = flags | 128  WHERE flags & 8 = 8    AND file_id IN (SELECT :fileid                    "
    " UNION                    SELECT file_id                      FROM ancestors                     WHERE "
    "ancestor_id = :fileid) ";
// Clears bit 8 alone, so an outdated entry with flags 137 keeps 129.
const char KResetUnusedFilesMarkForTreeStmt[] =
    "UPDATE files    SET flags = flags & ~8  WHERE file_id IN (SELECT :fileid                     UNION                "
    "    SELECT file_id                      FROM ancestors                     WHERE ancestor_id = :fileid)";
// The NULL filter is essential: NOT IN over a list with a NULL is never true, and nothing would be
// deleted.
const char KSqlCleanupUnusedSearchAggregationStmt[] =
    "DELETE FROM search_aggregation  WHERE ROWID NOT IN (SELECT aggr_id FROM files WHERE aggr_id IS NOT NULL)";
const char KSqlDeleteUnreferencedSearchAggregationValuesStmt[] =
    "DELETE FROM search_aggregation  WHERE ROWID NOT IN (SELECT aggr_id                        FROM files              "
    "         WHERE aggr_id IS NOT NULL)";
// A type scanned by two scanner versions gives two rows.
const char KSqlFileTypeScannerVersionsQuery[] =
    "SELECT DISTINCT f0.file_type, scanner_version   FROM files f0,        (SELECT DISTINCT f.file_type FROM files AS "
    "f) as f1  WHERE f0.file_type = f1.file_type    AND f0.file_id IN (SELECT an.file_id                         FROM "
    "ancestors AS an                        WHERE an.ancestor_id IN (SELECT file_id from roots))";
