#pragma once
// The pieces from which the browser's label and hot-swap statements are written. They are macros of
// string literals so that every statement stays one constant text, put together by the compiler,
// whose address is its key in the statement registry. An argument `x` is a table alias, `kinds` a
// list of place kinds, `pattern` the search parameter of the statement.

#include "library/LibraryDeviceNames.h"

// The twenty columns of the browser's file row over files AS f, found directly or through something
// below or inside it.
#define ZRV_SQL_FILE_ROW_COLUMNS                                                                                       \
    "f.name, f.file_id, f.mod_date, f.file_size, f.file_type, f.subtype, f.use_count, f.place_id, (SELECT px.name "    \
    "FROM places AS px WHERE px.file_id = f.place_id) AS placeName, f.colors, f.device_type, f.device_id, "            \
    "f.device_arch, f.edit_source, f.edit_date, f.flags, f.fe_version, 0 AS distance, fileTypeShortName(f.file_type, " \
    "f.subtype, f.device_arch) , "
#define ZRV_SQL_FILE_ROW_DIRECT ZRV_SQL_FILE_ROW_COLUMNS "1 AS direct_match"
#define ZRV_SQL_FILE_ROW_INDIRECT ZRV_SQL_FILE_ROW_COLUMNS "0 AS direct_match"

// File rows that several branches of a UNION find, listed once: direct when any branch found the file
// directly. The branches stand between the head and the tail.
#define ZRV_SQL_GROUPED_ROWS_HEAD                                                                                      \
    "SELECT name, file_id, mod_date, file_size, file_type, subtype, use_count, place_id, (SELECT px.name FROM places " \
    "AS px WHERE px.file_id = place_id) AS placeName, colors, device_type, device_id, device_arch, edit_source, "      \
    "edit_date, flags, fe_version, 0 AS distance, fileTypeShortName(file_type, subtype, device_arch) , "               \
    "max(direct_match) FROM ("
#define ZRV_SQL_GROUPED_ROWS_TAIL                                                                                      \
    ") GROUP BY name, file_id, mod_date, file_size, file_type, subtype, use_count, place_id, placeName, colors, "      \
    "device_type, device_id, device_arch, edit_source, edit_date, flags, fe_version, fileTypeShortName(file_type, "    \
    "subtype, device_arch)"

#define ZRV_SQL_SEARCH_MATCH(x, pattern)                                                                               \
    x ".aggr_id IN (SELECT ROWID FROM search_aggregation WHERE sys MATCH " pattern " )"
// The plus keeps SQLite from driving the query by the index on aggr_id.
#define ZRV_SQL_SEARCH_MATCH_PLUS(x, pattern) "+" ZRV_SQL_SEARCH_MATCH(x, pattern)

// Place kinds (places.folder_kind).
#define ZRV_SQL_LIBRARY_ROOTS "(0, 6, 1, 4, 5, 7, 8, 9)"
#define ZRV_SQL_USER_ROOTS "(1, 4, 5, 6, 7)"
#define ZRV_SQL_CORE_ROOTS "(0, 8)"
#define ZRV_SQL_LIBRARY_ROOTS_WITH_USER_FOLDERS "(0, 6, 1, 4, 5, 7, 8, 9, 2)"

#define ZRV_SQL_PLACES_OF(kinds) "(SELECT file_id FROM places WHERE folder_kind IN " kinds ")"
// Anywhere below a place of those kinds.
#define ZRV_SQL_BELOW_ROOTS(x, kinds)                                                                                  \
    x ".file_id IN (SELECT file_id FROM ancestors WHERE ancestor_id IN " ZRV_SQL_PLACES_OF(kinds) ")"
// The same as a derived table to join on an.file_id: a file below two such places comes twice.
#define ZRV_SQL_BELOW_ROOTS_TABLE(kinds)                                                                               \
    "(SELECT file_id FROM ancestors WHERE ancestor_id IN " ZRV_SQL_PLACES_OF(kinds) ")"
// The places of those kinds and the places that lie below one of them.
#define ZRV_SQL_PLACES_UNDER_ROOTS(kinds)                                                                              \
    "(SELECT places.file_id FROM places WHERE places.folder_kind IN " kinds                                            \
    " OR EXISTS (SELECT 1 FROM ancestors AS a JOIN places AS p ON p.file_id = a.ancestor_id WHERE a.file_id = "        \
    "places.file_id AND p.folder_kind IN " kinds "))"
// The file's place is of those kinds or lies below one that is.
#define ZRV_SQL_PLACED_UNDER_ROOTS(x, kinds) x ".place_id IN " ZRV_SQL_PLACES_UNDER_ROOTS(kinds)
// For a parent folder p LEFT JOINed to ancestors AS an: p is such a place or lies below one.
#define ZRV_SQL_PARENT_UNDER_ROOTS(kinds)                                                                              \
    "(an.ancestor_id IN " ZRV_SQL_PLACES_OF(kinds) " OR p.file_id IN " ZRV_SQL_PLACES_OF(kinds) ")"
#define ZRV_SQL_IN_A_PLACE(x)                                                                                          \
    "(" x ".file_id IN (SELECT file_id FROM places) OR " x ".place_id IN (SELECT file_id FROM places))"

// The files with a value of the metadata key equal to `value`.
#define ZRV_SQL_FILES_WITH_VALUE(key, value)                                                                           \
    "(SELECT md.file_id FROM metadata AS md INNER JOIN metadata_values AS mv ON (md.value_id = mv.id) WHERE md.key = " \
    "metadatakeyid('" key "') AND mv.value = " value ")"
// The names of the virtual folders' patterns of a group (and of one folder).
#define ZRV_SQL_VFOLDER_PATTERN_NAMES(group)                                                                           \
    "(SELECT vfp.name FROM vfolder_patterns AS vfp INNER JOIN vfolders AS vf ON (vf.vfolder_id = vfp.vfolder_id) "     \
    "WHERE vf.group_id = " group ")"
#define ZRV_SQL_VFOLDER_PATTERN_NAMES_OF(group, folder)                                                                \
    "(SELECT vfp.name FROM vfolder_patterns AS vfp INNER JOIN vfolders AS vf ON (vf.vfolder_id = vfp.vfolder_id) "     \
    "WHERE vf.group_id = " group " AND vf.name = " folder ")"

#define ZRV_SQL_VISIBLE(x) x ".flags & 1 = 1"
// Visible in the tree: the test of the children, crate and pack lists.
#define ZRV_SQL_IN_TREE(x) x ".flags & 2 = 2"
#define ZRV_SQL_FOLDER(x) x ".file_kind & 0x300 <> 0"

// File types compared as their four-character ids.
#define ZRV_SQL_PRESET_TYPES "(str2fourcc('xpr-'), str2fourcc('xgr-'))"
#define ZRV_SQL_VEXA_DEVICE_TYPE "str2fourcc('xvp-')"
#define ZRV_SQL_DEVICE_FOLDER_TYPE "str2fourcc('dfld')"

// The display name of the host's drum container device, as its device entries and presets carry it.
#define ZRV_SQL_DRUM_KIT_NAME "'" ZRV_DRUM_KIT_NAME "'"
#define ZRV_SQL_DRUM_KIT_DEVICE_ID "'device:zorvant:instr:DrumGroupDevice'"

// Plug-in entries ('plug'), compared as their four-character id.
#define ZRV_SQL_PLUGIN_TYPE "str2fourcc('plug')"
// The enabled plug-in entries with their place and "device-path": file_id, name, file_type, place_id,
// place name, device path, device_id, device_arch, colors, use_count, short type name. Further joins on
// f go between the head and the tail, further conditions after the tail.
#define ZRV_SQL_PLUGIN_ROWS_HEAD                                                                                       \
    "SELECT f.file_id, f.name, f.file_type, f.place_id, p.name, devpaths.value, f.device_id, f.device_arch, "          \
    "f.colors, f.use_count, fileTypeShortName(f.file_type, 0, f.device_arch) FROM files f"                             \
    " INNER JOIN places AS p ON p.file_id = f.place_id"
#define ZRV_SQL_PLUGIN_ROWS_TAIL                                                                                       \
    ", (SELECT md.file_id AS file_id, mv.value AS value FROM metadata md, metadata_values mv"                          \
    " WHERE md.value_id = mv.id AND md.key = metadatakeyid('device-path')) AS devpaths"                                \
    " WHERE f.file_type = " ZRV_SQL_PLUGIN_TYPE " AND devpaths.file_id = f.file_id AND f.flags & 16 = 0"
#define ZRV_SQL_PLUGIN_ROWS ZRV_SQL_PLUGIN_ROWS_HEAD ZRV_SQL_PLUGIN_ROWS_TAIL
// Visible below a library root, tested by the existence of an ancestor row.
#define ZRV_SQL_EXISTS_BELOW_LIBRARY_ROOTS(x)                                                                          \
    "EXISTS (SELECT 1 FROM ancestors WHERE file_id = " x                                                               \
    ".file_id AND ancestor_Id IN " ZRV_SQL_PLACES_OF(ZRV_SQL_LIBRARY_ROOTS) ")"
// The device ids of the plug-in presets (:presetfilekind) below a library root that match the search.
#define ZRV_SQL_SEARCHED_PRESET_DEVICES                                                                                \
    "(SELECT f2.device_id FROM files AS f2 WHERE f2.file_kind & :presetfilekind <> 0 AND " ZRV_SQL_VISIBLE(            \
        "f2") " AND " ZRV_SQL_EXISTS_BELOW_LIBRARY_ROOTS("f2") " AND " ZRV_SQL_SEARCH_MATCH("f2", ":pattern") ")"
