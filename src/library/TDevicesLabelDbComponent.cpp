/*
 * Joins SQL fragments at compile time into one constant text per query, and runs these texts as
 * named statements of the file database to list built-in devices, their presets and their preset
 * folders. Searchable views have a plain text and one with a full-text condition.
 * RegisterStatements has to enter the texts in the registry before a view method runs. A
 * searchable view then lets the pattern choose the text, binds the named parameters and turns the
 * rows into file data, names or a flag. The fragments name the parameters and the methods bind
 * them, so a change to one half needs the matching change in the other.
 */
#include "library/TDevicesLabelDbComponent.h"

#include "library/FileDataReaders.h"
#include "library/FileRecordStatements.h"
#include "library/LabelQueries.h"
#include "library/LabelStatementBlocks.h"
#include "library/LibraryFixedNames.h"
#include "library/PluginScanColumns.h"
#include "library/TFileDatabase.h"
#include "library/VexaCategoryDeviceIds.h"
#include "shared/database/TextDisplayWidth.h"

// clang-format off
#define SEARCHED(x) ZRV_SQL_SEARCH_MATCH(x, ":pattern")
// The visible device folders of :devicetype in core places, but the excluded one.
#define DEVICE_FOLDERS(drumPads)                                                                                       \
    " FROM files AS f INNER JOIN places ON (f.place_id = places.file_id)"                                              \
    " WHERE places.folder_kind IN (0, 8) AND f.file_type = " ZRV_SQL_DEVICE_FOLDER_TYPE                                \
    " AND " ZRV_SQL_VISIBLE("f") " AND f.device_type = :devicetype AND f.device_id <> :excluded_deviceid" drumPads
// A chain in a drum pad cannot be the drum-group device itself.
#define NOT_THE_DRUM_KIT " AND f.name <> " ZRV_SQL_DRUM_KIT_NAME
// The device has a preset that matches the search and lies in a preset folder (one of the group's
// virtual folders, or a folder named as one of the preset's own "type" values) or in a user library.
#define SEARCHED_PRESET_CONTEXT                                                                                        \
    "f.device_id IN (SELECT mv.value FROM metadata_values AS mv WHERE mv.id IN (SELECT md.value_id"                    \
    " FROM files AS presetf INNER JOIN files AS p ON (p.file_id = presetf.parent_id)"                                  \
    " INNER JOIN metadata AS md ON (presetf.file_id = md.file_id)"                                                     \
    " INNER JOIN search_aggregation AS sa ON (sa.ROWID = presetf.aggr_id)"                                             \
    " WHERE md.key = metadatakeyid('cont-device-id') AND sa.sys MATCH :pattern AND " ZRV_SQL_VISIBLE("presetf")        \
    " AND presetf.file_type IN " ZRV_SQL_PRESET_TYPES                                                                  \
    " AND ((" ZRV_SQL_PLACED_UNDER_ROOTS("presetf", ZRV_SQL_LIBRARY_ROOTS)                                             \
    " AND (p.name IN " ZRV_SQL_VFOLDER_PATTERN_NAMES(":groupid")                                                       \
    " OR p.name IN (SELECT tv.value FROM metadata AS tm INNER JOIN metadata_values AS tv ON (tm.value_id = tv.id)"     \
    " WHERE tm.file_id = presetf.file_id AND tm.key = metadatakeyid('type'))))"                                        \
    " OR " ZRV_SQL_PLACED_UNDER_ROOTS("presetf", ZRV_SQL_USER_ROOTS) ")))"
// A single table expression without WITH or a trailing comma, so the query around it supplies
// both. It finds entries named :root_keyword whose direct parent is named "<keywords>"; an entry
// of the same name deeper down or elsewhere is not taken. The three macros that follow read
// root_keyw_ids or sit in queries that define it.
#define ROOT_KEYWORD_IDS                                                                                               \
    "root_keyw_ids(file_id) AS (SELECT f.file_id FROM files AS f, files AS f0 WHERE f.name = :root_keyword AND "       \
    "f0.file_id = f.parent_id AND f0.name = '<keywords>')"
// With :keywords_enabled 0, NOT 0 is 1 and the OR lets each device through. With 1, a device is
// dropped when one of its keywords lies below a root entry, because the entry is then listed in
// its place by the ROOT_KEYWORD_CHILDREN branches. The test goes through ancestors, so it reaches
// entries at any depth.
#define OUTSIDE_ROOT_KEYWORD                                                                                           \
    "(NOT :keywords_enabled OR f.file_id NOT IN (SELECT kw.file_id FROM ancestors AS an INNER JOIN keywords AS kw ON " \
    "(kw.keyw_id = an.file_id) WHERE an.ancestor_id IN (SELECT file_id FROM root_keyw_ids)))"
// x is one of the keyword entries of the set or lies above one.
#define KEYWORD_ENTRIES_OF(x, set)                                                                                     \
    x ".file_id IN (SELECT an.ancestor_id FROM ancestors AS an INNER JOIN " set " AS mki ON (an.file_id = "            \
    "mki.keyw_id) UNION SELECT keyw_id FROM " set ")"
// The direct children of the root entry, as rows of their own beside the devices. With
// :keywords_enabled 0 the WHERE is false and each branch built on this yields no rows. The WHERE
// is left open so that the users can append their conditions with AND.
#define ROOT_KEYWORD_CHILDREN                                                                                          \
    " FROM files AS f WHERE :keywords_enabled AND f.parent_id IN (SELECT file_id FROM root_keyw_ids)"
// The text ends in an open AND, so a condition must follow it; the queries here append
// OUTSIDE_ROOT_KEYWORD. Both arguments are string literals that the compiler joins: the columns to
// select and the table expression that holds the accepted ids.
#define ROWS_OF(rows, items) "SELECT " rows " FROM files AS f WHERE f.file_id IN (SELECT file_id FROM " items ") AND "

// A device gets in directly when its own folder matches, or indirectly when only a preset in the
// right context does; the two cases use different row columns. Keyword entries follow in three
// branches: entries that match themselves and are used by a device of the type, entries above or
// equal to a keyword of a found device, and entries with a matching descendant in use. The
// matching entries are tested against the keywords of the unfiltered devices, since the device
// itself need not match. drumPads goes into all three item sets, so an excluded device cannot
// bring in its keywords either.
#define DEVICES_SEARCHED(drumPads)                                                                                     \
    "WITH directly_filtered_items(file_id) AS (SELECT f.file_id" DEVICE_FOLDERS(drumPads) " AND " SEARCHED("f") "),"   \
    " filtered_items(file_id) AS (SELECT f.file_id" DEVICE_FOLDERS(drumPads) " AND " SEARCHED_PRESET_CONTEXT "),"      \
    " unfiltered_items(file_id) AS (SELECT f.file_id" DEVICE_FOLDERS(drumPads) "),"                                    \
    " matching_keywids(keyw_id) AS (SELECT keyw_id FROM keywords WHERE file_id IN"                                     \
    " (SELECT file_id FROM directly_filtered_items) OR file_id IN (SELECT file_id FROM filtered_items)),"              \
    " unfiltered_matching_keywids(keyw_id) AS (SELECT keyw_id FROM keywords WHERE file_id IN"                          \
    " (SELECT file_id FROM unfiltered_items)), " ROOT_KEYWORD_IDS " " ZRV_SQL_GROUPED_ROWS_HEAD                        \
    ROWS_OF(ZRV_SQL_FILE_ROW_DIRECT, "directly_filtered_items") OUTSIDE_ROOT_KEYWORD                                   \
    " UNION " ROWS_OF(ZRV_SQL_FILE_ROW_INDIRECT, "filtered_items") OUTSIDE_ROOT_KEYWORD                                \
    " UNION SELECT " ZRV_SQL_FILE_ROW_DIRECT ROOT_KEYWORD_CHILDREN                                                     \
    " AND " SEARCHED("f") " AND " KEYWORD_ENTRIES_OF("f", "unfiltered_matching_keywids")                               \
    " UNION SELECT " ZRV_SQL_FILE_ROW_INDIRECT ROOT_KEYWORD_CHILDREN                                                   \
    " AND " KEYWORD_ENTRIES_OF("f", "matching_keywids")                                                                \
    " UNION SELECT " ZRV_SQL_FILE_ROW_INDIRECT ROOT_KEYWORD_CHILDREN                                                   \
    " AND EXISTS (SELECT 1 FROM files AS f0 WHERE f0.file_id IN (SELECT an.file_id FROM ancestors AS an WHERE "        \
    "an.ancestor_id = f.file_id) AND " KEYWORD_ENTRIES_OF("f0", "unfiltered_matching_keywids")                         \
    " AND " SEARCHED("f0") ")" ZRV_SQL_GROUPED_ROWS_TAIL
// The form without search: the devices of the type and, with keywords enabled, the root's child
// entries that are or lie above one of their keywords. It names neither :pattern nor :groupid, so
// ChooseWithGroup must not bind a group for it.
#define DEVICES(drumPads)                                                                                              \
    "WITH items(file_id) AS (SELECT f.file_id" DEVICE_FOLDERS(drumPads) "),"                                           \
    " matching_keywids(keyw_id) AS (SELECT keyw_id FROM keywords WHERE file_id IN (SELECT file_id FROM items)), "      \
    ROOT_KEYWORD_IDS " " ROWS_OF(ZRV_SQL_FILE_ROW_DIRECT, "items") OUTSIDE_ROOT_KEYWORD                                \
    " UNION SELECT " ZRV_SQL_FILE_ROW_DIRECT ROOT_KEYWORD_CHILDREN " AND " KEYWORD_ENTRIES_OF("f", "matching_keywids")

// The device's presets in user libraries, outside the group's preset folders, its own folder and a
// "Defaults" folder right below a place of kind 1 or 4; visibility is not asked.
#define OTHER_PRESETS                                                                                                  \
    " FROM files p, files AS f, metadata AS md, metadata_values AS mv LEFT JOIN ancestors AS an ON"                    \
    " (p.file_id = an.file_id) WHERE f.parent_id = p.file_id AND f.file_type IN " ZRV_SQL_PRESET_TYPES                 \
    " AND " ZRV_SQL_PARENT_UNDER_ROOTS(ZRV_SQL_USER_ROOTS)                                                             \
    " AND md.file_id = f.file_id AND md.value_id = mv.id AND md.key = metadatakeyid('cont-device-id')"                 \
    " AND mv.value = :deviceid AND p.name NOT IN " ZRV_SQL_VFOLDER_PATTERN_NAMES(":groupid")                           \
    " AND p.name <> :devicename AND f.file_id NOT IN (SELECT an0.file_id FROM files AS f0, ancestors AS an0"           \
    " WHERE f0.name = 'Defaults' AND an0.ancestor_id = f0.file_id"                                                     \
    " AND f0.parent_id IN (SELECT file_id FROM places WHERE folder_kind IN (1, 4)))"
// f, a visible preset of device, in a folder p below the library roots; md and mv are f's metadata.
#define PRESET_FOLDER_CONTEXT(device)                                                                                  \
    "md.key = metadatakeyid('cont-device-id') AND mv.value = " device " AND f.file_kind & 0x020 <> 0"                  \
    " AND " ZRV_SQL_PARENT_UNDER_ROOTS(ZRV_SQL_LIBRARY_ROOTS) " AND " ZRV_SQL_VISIBLE("f")
// Starts from the presets: a virtual folder is listed when one of its pattern names equals the
// name of the folder that directly holds a visible preset of the device. DISTINCT is needed
// because several presets, patterns or ancestor rows can lead to one name: with patterns A and B
// in virtual folder V and presets in both, V comes out once. There is no ORDER BY, so the order of
// the names is not fixed. The text ends inside the WHERE, which lets the search form append its
// AND.
#define PRESET_FOLDERS                                                                                                 \
    "SELECT DISTINCT vf.name FROM vfolders AS vf, vfolder_patterns AS vfp, files AS p, files AS f, metadata AS md,"    \
    " metadata_values AS mv LEFT JOIN ancestors AS an ON (p.file_id = an.file_id)"                                     \
    " WHERE vf.vfolder_id = vfp.vfolder_id AND vfp.name = p.name AND vf.group_id = :groupid"                           \
    " AND f.parent_id = p.file_id AND md.file_id = f.file_id AND md.value_id = mv.id AND "                             \
    PRESET_FOLDER_CONTEXT(":deviceid")
// folderTest is a condition on p, the direct parent of the preset, so presets in subfolders of a
// fitting folder are not found. The join with ancestors can repeat a preset once per ancestor row,
// and DISTINCT folds these rows into one.
#define PRESETS_IN_FOLDERS(folderTest)                                                                                 \
    "SELECT DISTINCT " ZRV_SQL_FILE_ROW_DIRECT                                                                         \
    " FROM files AS f INNER JOIN metadata AS md ON (f.file_id = md.file_id)"                                           \
    " INNER JOIN metadata_values AS mv ON (md.value_id = mv.id) INNER JOIN files AS p ON (f.parent_id = p.file_id)"    \
    " LEFT JOIN ancestors AS an ON (p.file_id = an.file_id)"                                                           \
    " WHERE " folderTest " AND " PRESET_FOLDER_CONTEXT(":deviceid")
// The device's own folder is recognised by its name alone, not by its id. A folder of the same
// name elsewhere below the library roots counts too; the device id condition keeps presets of
// other devices out. No preset group is named, which is why the methods on this query take none.
#define PRESETS_IN_DEVICE_FOLDER PRESETS_IN_FOLDERS("p.name = :devicename")
// The virtual folder is no parent in the files table. It is resolved to the names of real folders
// from :groupid and :vfoldername, and p has to bear one of them.
#define PRESETS_IN_VIRTUAL_FOLDER                                                                                      \
    PRESETS_IN_FOLDERS("p.name IN " ZRV_SQL_VFOLDER_PATTERN_NAMES_OF(":groupid", ":vfoldername"))

// The address of each array, not its text, is the key of its statement, so callers have to pass
// these very constants; an equal text stored elsewhere is another key. The extern declarations in
// the header matter too: without them a const array at namespace scope would be private to its
// source file.
const char KZorvantDevicesFilteredQuery[] = DEVICES_SEARCHED("");
const char KZorvantDevicesFilteredQueryForDrumPads[] = DEVICES_SEARCHED(NOT_THE_DRUM_KIT);
const char KZorvantDevicesQuery[] = DEVICES("");
const char KZorvantDevicesQueryForDrumPads[] = DEVICES(NOT_THE_DRUM_KIT);
// Looks up by id alone and tests neither the file type nor the visibility, so the caller has to
// pass the id of a device folder to get a meaningful answer.
const char KDeviceIdForDeviceFolderQuery[] = " SELECT f.device_id    FROM files AS f   WHERE f.file_id = :folderid ";
// COUNT without GROUP BY gives exactly one row, with 0 when nothing fits. The join with ancestors
// may count one preset several times, so the number is good for a test against zero, not as a
// number of presets.
const char KOtherPresetsFolderForZorvantDeviceFolderFilteredQuery[] =
    "SELECT COUNT(*)" OTHER_PRESETS " AND " SEARCHED("f");
const char KOtherPresetsFolderForZorvantDeviceFolderQuery[] = "SELECT COUNT(*)" OTHER_PRESETS;
// Shares its conditions with the count above and differs in the selected columns and in DISTINCT,
// which removes the repeats from the ancestor join. Changing OTHER_PRESETS therefore keeps the
// flag and the list in step.
const char KOtherUserPresetsForZorvantDeviceFolderFilteredQuery[] =
    "SELECT DISTINCT " ZRV_SQL_FILE_ROW_DIRECT OTHER_PRESETS " AND " SEARCHED("f");
const char KOtherUserPresetsForZorvantDeviceFolderQuery[] = "SELECT DISTINCT " ZRV_SQL_FILE_ROW_DIRECT OTHER_PRESETS;
// The search is put to the preset f, not to the virtual folder, so a folder is listed when one of
// the device's presets in it matches.
const char KPresetFoldersForZorvantDeviceFilteredQuery[] = PRESET_FOLDERS " AND " SEARCHED("f");
const char KPresetFoldersForZorvantDeviceQuery[] = PRESET_FOLDERS;
// For the preset queries the search form adds just the condition with :pattern to the plain one.
// The other parameters are the same, so one set of binds serves whichever text was chosen.
const char KPresetsForZorvantDeviceFilteredQuery[] = PRESETS_IN_VIRTUAL_FOLDER " AND " SEARCHED("f");
const char KPresetsForZorvantDeviceFolderFilteredQuery[] = PRESETS_IN_DEVICE_FOLDER " AND " SEARCHED("f");
const char KPresetsForZorvantDeviceFolderQuery[] = PRESETS_IN_DEVICE_FOLDER;
const char KPresetsForZorvantDeviceQuery[] = PRESETS_IN_VIRTUAL_FOLDER;
// The folders below the core library's pack root whose "device-folder-equivalent" names a device
// folder of a place of kind 8, when they carry a colour.
const char KBuiltinDevicesWithColoredFoldersQuery[] =
    "WITH pack_root_id(file_id) AS (SELECT f.file_id FROM files AS f INNER JOIN places AS pl ON (pl.file_id = "
    "f.file_id) INNER JOIN metadata AS md ON (md.file_id = f.file_id) INNER JOIN metadata_values AS mv ON "
    "(md.value_id = mv.id) WHERE md.key = str2fourcc('PaId') AND mv.value = :corelibid) SELECT f_folder.file_id, "
    "f_folder.colors, f_device.file_id FROM files AS f_folder JOIN metadata AS md ON f_folder.file_id = md.file_id "
    "JOIN metadata_values AS mv ON md.value_id = mv.id JOIN files AS f_device ON f_device.device_id = mv.value WHERE "
    "f_device.file_type = str2fourcc('dfld') AND f_device.place_id IN (SELECT file_id FROM places WHERE folder_kind "
    "= 8) AND md.KEY = str2fourcc('FoDE') AND f_folder.colors <> 1 AND f_folder.file_id IN (SELECT file_id FROM "
    "ancestors WHERE ancestor_id IN (SELECT file_id FROM pack_root_id))";
// clang-format on

namespace {

// A query takes part in registration only through its entry here, so a new constant needs a line
// of its own. The names and texts are static constants, so the pointers stay valid for the whole
// run.
constexpr TStatementDef kStatements[] = {
    {"KZorvantDevicesFilteredQuery", KZorvantDevicesFilteredQuery},
    {"KZorvantDevicesFilteredQueryForDrumPads", KZorvantDevicesFilteredQueryForDrumPads},
    {"KZorvantDevicesQuery", KZorvantDevicesQuery},
    {"KZorvantDevicesQueryForDrumPads", KZorvantDevicesQueryForDrumPads},
    {"KDeviceIdForDeviceFolderQuery", KDeviceIdForDeviceFolderQuery},
    {"KOtherPresetsFolderForZorvantDeviceFolderFilteredQuery", KOtherPresetsFolderForZorvantDeviceFolderFilteredQuery},
    {"KOtherPresetsFolderForZorvantDeviceFolderQuery", KOtherPresetsFolderForZorvantDeviceFolderQuery},
    {"KOtherUserPresetsForZorvantDeviceFolderFilteredQuery", KOtherUserPresetsForZorvantDeviceFolderFilteredQuery},
    {"KOtherUserPresetsForZorvantDeviceFolderQuery", KOtherUserPresetsForZorvantDeviceFolderQuery},
    {"KPresetFoldersForZorvantDeviceFilteredQuery", KPresetFoldersForZorvantDeviceFilteredQuery},
    {"KPresetFoldersForZorvantDeviceQuery", KPresetFoldersForZorvantDeviceQuery},
    {"KPresetsForZorvantDeviceFilteredQuery", KPresetsForZorvantDeviceFilteredQuery},
    {"KPresetsForZorvantDeviceFolderFilteredQuery", KPresetsForZorvantDeviceFolderFilteredQuery},
    {"KPresetsForZorvantDeviceFolderQuery", KPresetsForZorvantDeviceFolderQuery},
    {"KPresetsForZorvantDeviceQuery", KPresetsForZorvantDeviceQuery},
    {"KBuiltinDevicesWithColoredFoldersQuery", KBuiltinDevicesWithColoredFoldersQuery},
};

// The keyword entries below "<keywords>"/devices would hide devices from the list; the browser keeps
// them switched off.
constexpr const char *kDevicesRootKeyword = "devices";

// The preset group takes part in the search forms only.
TDbStatementRef ChooseWithGroup(TFileDatabase &database, const std::string &pattern, std::int32_t presetGroupId,
                                const char *searchSql, const char *plainSql) {
    // Gets the pattern and both texts and settles which one is used; the code here binds no
    // :pattern of its own.
    TDbStatementRef query = SPatternStatement(database, pattern, searchSql, plainSql);
    // This test has to agree with the choice of text made above, since the plain text has no
    // :groupid to bind. The pattern "ab" is two columns wide, so the group is skipped; "abc" is
    // three wide, and the group is bound to limit the preset folders that count.
    if (SIsWiderThanTwoColumns(pattern))
        query->BindInt(":groupid", presetGroupId);
    return query;
}

// Serves both the count and the list, so that they bind alike. Unlike in ChooseWithGroup, the
// group is bound with or without a search, because OTHER_PRESETS always uses it to leave out
// presets in the group's folders.
TDbStatementRef BindOtherPresets(TFileDatabase &database, std::int32_t presetGroupId, const TString &deviceId,
                                 const TString &deviceFolder, const std::string &pattern, const char *searchSql,
                                 const char *plainSql) {
    TDbStatementRef query = SPatternStatement(database, pattern, searchSql, plainSql);
    query->BindText(":deviceid", deviceId).BindText(":devicename", deviceFolder).BindInt(":groupid", presetGroupId);
    return query;
}

} // namespace

// The span refers to the static table and copies nothing, so it stays valid, and no database is
// needed to read it.
std::span<const TStatementDef> TDevicesLabelDbComponent::StatementDefinitions() { return kStatements; }

// Has to run before the first view is asked for, because the views look their statements up by
// key. mDatabase is used here without a check and must be set.
void TDevicesLabelDbComponent::RegisterStatements() { SRegisterStatements(*mDatabase, kStatements); }

// Chooses among four texts, by search or not and by drum pad or not, and returns the device rows
// for one type. The preset group matters only to a search, where it helps decide which matching
// presets may bring in their device.
std::vector<TFileData> TDevicesLabelDbComponent::ZorvantDevices(std::int32_t presetGroupId, std::int32_t deviceType,
                                                                const std::string &pattern,
                                                                const THotSwapFilter &filter) {
    // A filter that asks for another type cannot be met by this list, so no query is run. With
    // deviceType 2, a non-empty filter of value 1 gives an empty result, while value 2 goes on;
    // kind kFileKindOther goes on whatever its value. A non-empty kChainInRack filter has to pass
    // this test as well.
    if (!filter.IsEmpty() && filter.mValue != deviceType && filter.mKind != THotSwapFilter::kFileKindOther)
        return {};
    // The device to leave out is derived from the type by way of its category name. The query
    // compares with <>, and in SQL a NULL device_id fails that too, so folders without an
    // identifier are not listed either.
    const TString excluded = SVexaDeviceIdForCategory(SVexaCategoryName(deviceType));
    // The extra condition is part of the SQL text and not a parameter, so this flag selects a
    // different registered statement.
    const bool drumPads = filter.mKind == THotSwapFilter::kChainInRack;
    TDbStatementRef query =
        drumPads
            ? ChooseWithGroup(*mDatabase, pattern, presetGroupId, KZorvantDevicesFilteredQueryForDrumPads,
                              KZorvantDevicesQueryForDrumPads)
            : ChooseWithGroup(*mDatabase, pattern, presetGroupId, KZorvantDevicesFilteredQuery, KZorvantDevicesQuery);
    // Both parameters stand in DEVICE_FOLDERS and thus in all four texts, so they are bound
    // whatever was chosen above.
    query->BindInt(":devicetype", deviceType).BindText(":excluded_deviceid", excluded);
    // The false has to be bound and not left out: an unbound parameter is NULL in SQLite, NOT NULL
    // is NULL again, and devices with a keyword below the root entry would then drop out of the
    // list. With false they stay, and the keyword branches add no rows.
    query->BindText(":root_keyword", TString(kDevicesRootKeyword)).BindBool(":keywords_enabled", false);
    return SQueryToFileDataVector(query);
}

// Returns names, not ids. Such a name, with the same group and device, is what PresetsForDevice
// takes as virtualFolder to list the presets behind it.
std::vector<TString> TDevicesLabelDbComponent::PresetFoldersForDevice(std::int32_t presetGroupId,
                                                                      const TString &deviceId,
                                                                      const std::string &pattern) {
    TDbStatementRef query = SPatternStatement(*mDatabase, pattern, KPresetFoldersForZorvantDeviceFilteredQuery,
                                              KPresetFoldersForZorvantDeviceQuery);
    // The group is bound for both texts, since even the plain one limits the virtual folders to
    // :groupid.
    query->BindInt(":groupid", presetGroupId).BindText(":deviceid", deviceId);
    return SQueryToNameVector(query);
}

std::vector<TFileData> TDevicesLabelDbComponent::PresetsForDevice(std::int32_t presetGroupId, const TString &deviceId,
                                                                  const TString &virtualFolder,
                                                                  const std::string &pattern) {
    return SQueryToFileDataVector(
        SBindPresetsForDeviceQuery(*mDatabase, presetGroupId, deviceId, virtualFolder, pattern));
}

// Binding is kept apart from reading, so that PresetsForDevice and other callers get the same
// statement with the same values. The three names bound here are those of
// PRESETS_IN_VIRTUAL_FOLDER and its conditions.
TDbStatementRef SBindPresetsForDeviceQuery(TFileDatabase &database, std::int32_t presetGroupId, const TString &deviceId,
                                           const TString &virtualFolder, const std::string &pattern) {
    TDbStatementRef query =
        SPatternStatement(database, pattern, KPresetsForZorvantDeviceFilteredQuery, KPresetsForZorvantDeviceQuery);
    query->BindText(":deviceid", deviceId).BindInt(":groupid", presetGroupId).BindText(":vfoldername", virtualFolder);
    return query;
}

std::vector<TFileData> TDevicesLabelDbComponent::PresetsForDeviceFolder(const TString &deviceId,
                                                                        const TString &deviceFolder,
                                                                        const std::string &pattern) {
    return SQueryToFileDataVector(SBindPresetsForDeviceFolderQuery(*mDatabase, deviceId, deviceFolder, pattern));
}

// deviceFolder is the folder's name and is compared with the name of the preset's parent; an id or
// a path would find nothing.
TDbStatementRef SBindPresetsForDeviceFolderQuery(TFileDatabase &database, const TString &deviceId,
                                                 const TString &deviceFolder, const std::string &pattern) {
    TDbStatementRef query = SPatternStatement(database, pattern, KPresetsForZorvantDeviceFolderFilteredQuery,
                                              KPresetsForZorvantDeviceFolderQuery);
    query->BindText(":deviceid", deviceId).BindText(":devicename", deviceFolder);
    return query;
}

// An empty result stands for an invalid id and for an unknown folder alike; callers cannot tell
// the two apart.
TString TDevicesLabelDbComponent::DeviceIdForDeviceFolder(std::int32_t folderId) {
    // Zero and negative ids are answered without touching the database.
    if (folderId <= 0)
        return {};
    TDbStatementRef query = SRegisteredStatement(*mDatabase, KDeviceIdForDeviceFolderQuery);
    query->BindInt(":folderid", folderId);
    if (!query->Next())
        return {};
    // Ties the read below to a query of one column; whoever adds a column to the SELECT has to
    // change this number as well.
    query->CheckColumnCount(1);
    return SColumnText(*query, 0);
}

// Despite the name, the result is a yes or no, because the rows counted are not distinct presets.
bool TDevicesLabelDbComponent::OtherPresetsCount(std::int32_t presetGroupId, const TString &deviceId,
                                                 const TString &deviceFolder, const std::string &pattern) {
    TDbStatementRef query = BindOtherPresets(*mDatabase, presetGroupId, deviceId, deviceFolder, pattern,
                                             KOtherPresetsFolderForZorvantDeviceFolderFilteredQuery,
                                             KOtherPresetsFolderForZorvantDeviceFolderQuery);
    // The aggregate delivers a row even when nothing fits, so 0 gives false and, say, 3 gives
    // true, be it three presets or one counted three times.
    return SNextRowInt(query, 0) > 0;
}

// With equal arguments and an unchanged database, this list is non-empty exactly when
// OtherPresetsCount is true, since both use the same conditions.
std::vector<TFileData> TDevicesLabelDbComponent::OtherUserPresetsForDeviceFolder(std::int32_t presetGroupId,
                                                                                 const TString &deviceId,
                                                                                 const TString &deviceFolder,
                                                                                 const std::string &pattern) {
    return SQueryToFileDataVector(BindOtherPresets(*mDatabase, presetGroupId, deviceId, deviceFolder, pattern,
                                                   KOtherUserPresetsForZorvantDeviceFolderFilteredQuery,
                                                   KOtherUserPresetsForZorvantDeviceFolderQuery));
}

// Goes from the folders below the pack's root to the devices they name: a folder's 'FoDE' value
// must equal the device_id of a device folder in a place of kind 8. Folders with colors 1 are left
// out, and so are those with NULL, as NULL <> 1 is not true. If two device folders share the
// identifier, the coloured folder appears once for each.
std::vector<TColoredDeviceFolder> TDevicesLabelDbComponent::BuiltinDevicesWithColoredFolders() {
    TDbStatementRef query = SRegisteredStatement(*mDatabase, KBuiltinDevicesWithColoredFoldersQuery);
    // The pack's root is found by this identifier in its metadata, not by name or path. If no
    // place carries it, pack_root_id is empty and so is the result.
    query->BindText(":corelibid", SCoreLibraryPackId());
    std::vector<TColoredDeviceFolder> folders;
    // The query selects the coloured folder's id, its colours and the device folder's id, in this
    // order. The braces fill TColoredDeviceFolder by position, so reordering its fields or the
    // columns would mix up the ids.
    for (const TIdColorRow &row : SQueryToIdColorRows(query))
        folders.push_back({row.mId, row.mColors, row.mValue});
    return folders;
}
