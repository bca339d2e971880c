/*
 * Finds the coloured library entries for a colour index, a search pattern and a hot-swap filter.
 * The SQL texts are pieced together from string macros, so that searched and unsearched forms
 * share their tests. FilesForColor drives the work: it runs one file query, merges in devices
 * found through their presets when the pattern searches, and appends plug-in rows unless the
 * filter is of the plain file-kind sort. The function that picks a text also binds its parameters,
 * so a parameter added to a macro has to be bound wherever a text using that macro is chosen.
 */
#include "library/TColorsLabelDbComponent.h"

#include "library/FileDataReaders.h"
#include "library/FileRecordStatements.h"
#include "library/LabelQueries.h"
#include "library/LabelStatementBlocks.h"
#include "library/LibraryDeviceNames.h"
#include "library/LibraryTypeIds.h"
#include "library/TFileDatabase.h"
#include "shared/database/TextDisplayWidth.h"
#include "shared/string/assert.h"

#include <algorithm>

// clang-format off
#define SEARCHED(x) ZRV_SQL_SEARCH_MATCH(x, ":pattern")
#define SEARCHED_PLUS(x) ZRV_SQL_SEARCH_MATCH_PLUS(x, ":pattern")
// The mask holds a single bit, so the comparison asks whether that colour bit is set. SQLite binds
// & tighter than =, so no parentheses are needed, unlike in C++.
#define COLOURED(x) ZRV_SQL_IN_A_PLACE(x) " AND " x ".colors & :colormask = :colormask"
// file_type is an integer column: plug-in entries are told apart by the four-character id, and come
// in the plug-in rows of their own statements.
#define NO_PLUGIN(x) x ".file_type <> " ZRV_SQL_PLUGIN_TYPE
#define DEVICE_MATCH(x) "(" x ".device_type = :devicetype AND " NO_PLUGIN(x) ")"
// True when the kind shares at least one bit with the mask: kind 0x6 passes mask 0x2, and mask 0
// passes nothing.
#define KIND_MATCH(x) x ".file_kind & :filekind <> 0"
// The same bit as kFolderKind further down; the two have to stay equal.
#define A_FOLDER(x) x ".file_kind & 0x200 <> 0"
// Something below x (alias `in`, ancestor rows `an`) passes the test.
#define CONTAINS(x, an, in, test)                                                                                      \
    "EXISTS (SELECT 1 FROM ancestors AS " an " INNER JOIN files AS " in " ON (" an ".file_id = " in ".file_id)"        \
    " WHERE " an ".ancestor_id = " x ".file_id AND " test ")"
// The same for something below f that matches the search.
#define CONTAINS_SEARCHED(test)                                                                                        \
    "EXISTS (SELECT 1 FROM ancestors AS an INNER JOIN files AS fi ON (an.file_id = fi.file_id)"                        \
    " INNER JOIN search_aggregation AS sa_inner ON (fi.aggr_id = sa_inner.rowid)"                                      \
    " WHERE an.ancestor_id = f.file_id AND sa_inner.sys MATCH :pattern AND " test ")"
// Ends in an open AND, so a condition has to follow directly.
#define SEARCH_JOINED                                                                                                  \
    " FROM files AS f INNER JOIN search_aggregation AS sa ON (f.aggr_id = sa.rowid) WHERE sa.sys MATCH :pattern AND "
#define DIRECT_ROWS "SELECT " ZRV_SQL_FILE_ROW_DIRECT " FROM files AS f WHERE "
// Marks rows that are listed for something other than their own text, such as a match below them
// or a preset. The record keeps this as mIsDirectMatch, which decides between two rows of one file
// later on.
#define INDIRECT_ROWS "SELECT " ZRV_SQL_FILE_ROW_INDIRECT " FROM files AS f WHERE "
#define SEARCHED_ROWS "SELECT " ZRV_SQL_FILE_ROW_DIRECT SEARCH_JOINED

// The files of the drum-group device: its presets and its device entries.
#define NO_DRUM_GROUP_FILE(x)                                                                                          \
    x ".file_id NOT IN (SELECT dg.file_id FROM files AS dg WHERE dg.file_id IN "                                       \
        ZRV_SQL_FILES_WITH_VALUE("cont-device-id", ZRV_SQL_DRUM_KIT_DEVICE_ID)                                         \
    " UNION SELECT dg.file_id FROM files AS dg WHERE dg.file_id IN "                                                   \
        ZRV_SQL_FILES_WITH_VALUE("device-folder", ZRV_SQL_DRUM_KIT_DEVICE_ID) ")"
// The argument is the column list. EXCEPT needs as many columns here as in the select before it,
// and it compares the rows column by column.
#define EXCEPT_DRUM_GROUP_ROWS(rows)                                                                                   \
    " EXCEPT SELECT " rows " FROM files AS f INNER JOIN metadata AS md ON (f.file_id = md.file_id)"                    \
    " INNER JOIN metadata_values AS mv ON (md.value_id = mv.id)"                                                       \
    " WHERE " COLOURED("f") " AND md.key IN (metadatakeyid('cont-device-id'), metadatakeyid('device-folder'))"         \
    " AND mv.value = " ZRV_SQL_DRUM_KIT_DEVICE_ID
// EXCEPT takes away only rows that are equal in all columns, so the drum-group files are
// subtracted in both the indirect and the direct row form.
#define EXCEPT_DRUM_GROUP                                                                                              \
    EXCEPT_DRUM_GROUP_ROWS(ZRV_SQL_FILE_ROW_INDIRECT) EXCEPT_DRUM_GROUP_ROWS(ZRV_SQL_FILE_ROW_DIRECT)

// A visible preset of f's device, of a preset type, in a folder named after one of its "type" values
// below the library roots or in a user library, that matches the search.
#define MATCHING_PRESET_OF_DEVICE(folderTest)                                                                          \
    "f.device_id IN (SELECT mv.value FROM files AS presetf INNER JOIN files AS p ON (p.file_id = presetf.parent_id)"   \
    " INNER JOIN metadata AS md ON (md.file_id = presetf.file_id) INNER JOIN metadata_values AS mv ON (mv.id = md.value_id)" \
    " WHERE md.key = metadatakeyid('cont-device-id') AND " ZRV_SQL_VISIBLE("presetf")                                  \
    " AND presetf.file_type IN (:xprfileid, :xgrfileid) AND " folderTest " AND " SEARCHED_PLUS("presetf") ")"
// Below the library roots the parent folder's name has to equal a type value: a preset of type
// "Bass" counts in a folder "Bass" but not in "Old". In a user library both count.
#define IN_PRESET_TYPE_FOLDER                                                                                          \
    "((" ZRV_SQL_PLACED_UNDER_ROOTS("presetf", ZRV_SQL_LIBRARY_ROOTS)                                                  \
    " AND p.name IN (SELECT tv.value FROM metadata AS tm INNER JOIN metadata_values AS tv ON (tm.value_id = tv.id)"    \
    " WHERE tm.file_id = presetf.file_id AND tm.key = metadatakeyid('type')))"                                         \
    " OR " ZRV_SQL_PLACED_UNDER_ROOTS("presetf", ZRV_SQL_USER_ROOTS) ")"
// Here the accepted folder names come from the preset group and not from the preset's own type
// values, and user libraries are left out. A text with this test also needs :groupid bound.
#define IN_PRESET_VIRTUAL_FOLDER                                                                                       \
    ZRV_SQL_PLACED_UNDER_ROOTS("presetf", ZRV_SQL_LIBRARY_ROOTS) " AND p.name IN " ZRV_SQL_VFOLDER_PATTERN_NAMES(":groupid")
// The Vexa tag folders are no devices.
#define DEVICE_FOLDERS_WITH_MATCHING_PRESET                                                                            \
    INDIRECT_ROWS COLOURED("f") " AND f.file_type = :devfolderid"                                                      \
    " AND lower(f.name) NOT IN (lower('" ZRV_VEXA_INSTRUMENT_NAME "'), lower('" ZRV_VEXA_AUDIO_EFFECT_NAME "'),"       \
    " lower('" ZRV_VEXA_MIDI_EFFECT_NAME "'))"                                                                         \
    " AND " MATCHING_PRESET_OF_DEVICE(IN_PRESET_TYPE_FOLDER)
// For this key value_id is compared with a file id directly, not looked up in metadata_values as
// for the other keys. So f is the file that a visible, matching file pf names as its patch; f
// itself need not match the search.
#define PATCHES_WITH_MATCHING_PRESETS                                                                                  \
    INDIRECT_ROWS COLOURED("f") " AND f.file_id IN (SELECT metadata.value_id FROM files AS pf"                          \
    " INNER JOIN metadata ON (metadata.file_id = pf.file_id) WHERE metadata.key = metadatakeyid('patch-file')"         \
    " AND " ZRV_SQL_VISIBLE("pf") " AND " SEARCHED("pf") ")"
// Begins with AND because it is added behind a finished condition. A text that uses it needs
// :devicetype bound.
#define OF_THE_DEVICE_TYPE " AND f.device_type = :devicetype"
#define DEVICE_OR_KIND(x) "(" DEVICE_MATCH(x) " OR " KIND_MATCH(x) ")"

// Joins four ways to be found: a matching entry that fits or is a folder holding something that
// fits; a folder with a match below it that fits or holds something that fits; a device folder
// with a matching preset; a patch of a matching file. A coloured folder "Keys" is listed when
// "Bass" inside it matches and holds an instrument. The inner test uses the aliases an2 and fi2 so
// that it can still refer to the outer fi. Both parameters are macro names, applied to an alias
// here.
#define INSTRUMENT_SEARCH(noDrumGroup, noDrumGroupBelow)                                                               \
    SEARCHED_ROWS COLOURED("f") " AND (" DEVICE_MATCH("f") " OR " KIND_MATCH("f")                                      \
        " OR (" A_FOLDER("f") " AND " CONTAINS("f", "an", "fi", DEVICE_OR_KIND("fi") noDrumGroup("fi")) "))"           \
    " UNION " INDIRECT_ROWS COLOURED("f") " AND " A_FOLDER("f") " AND " CONTAINS_SEARCHED(                             \
        "(" DEVICE_MATCH("fi") " OR " KIND_MATCH("fi")                                                                 \
        " OR " CONTAINS("fi", "an2", "fi2", DEVICE_OR_KIND("fi2") noDrumGroupBelow("fi2")) ")" noDrumGroup("fi"))      \
    " UNION " DEVICE_FOLDERS_WITH_MATCHING_PRESET OF_THE_DEVICE_TYPE                                                   \
    " UNION " PATCHES_WITH_MATCHING_PRESETS OF_THE_DEVICE_TYPE
// This and the next macro take the same argument, so that either can be handed to
// INSTRUMENT_SEARCH by name to switch the drum-group exclusion on or off.
#define AND_NO_DRUM_GROUP_FILE(x) " AND " NO_DRUM_GROUP_FILE(x)
#define ANY_FILE(x) ""

#define PLUGINS ZRV_SQL_PLUGIN_ROWS " AND f.colors & :colormask = :colormask"
// A plug-in is found by its own text or through a matching preset of its device. The outer
// parentheses keep the OR from bypassing the colour and device tests before it.
#define PLUGINS_SEARCHED                                                                                               \
    " AND (" SEARCHED("f") " OR f.device_id IN " ZRV_SQL_SEARCHED_PRESET_DEVICES ")"

// Tests the entries themselves only: a folder is not added for what it contains.
const char KAllFilesOrFoldersForColorsAndMaskQuery[] =
    DIRECT_ROWS COLOURED("f") " AND " KIND_MATCH("f") " AND " NO_PLUGIN("f");
// UNION drops only rows that are alike in all columns, so a folder that matches and also holds a
// match can leave the union in both a direct and an indirect form.
const char KAllFilesOrFoldersForColorsAndMask_FilteredQuery[] = ZRV_SQL_GROUPED_ROWS_HEAD
    SEARCHED_ROWS COLOURED("f") " AND " KIND_MATCH("f") " AND " NO_PLUGIN("f")
    " UNION " INDIRECT_ROWS COLOURED("f") " AND " A_FOLDER("f") " AND " CONTAINS_SEARCHED(KIND_MATCH("fi"))
    " UNION " DEVICE_FOLDERS_WITH_MATCHING_PRESET
    " UNION " PATCHES_WITH_MATCHING_PRESETS
    ZRV_SQL_GROUPED_ROWS_TAIL;
// Has a search condition but no unsearched counterpart, so it is run only when the pattern really
// searches.
const char KDevicesOfTypeWithMatchingPresetsInVirtualFolders[] =
    INDIRECT_ROWS COLOURED("f") " AND f.file_type = :devfolderid" OF_THE_DEVICE_TYPE
    " AND " MATCHING_PRESET_OF_DEVICE(IN_PRESET_VIRTUAL_FOLDER);
// There is no plug-in test in this text; ColorFileKinds takes the plug-in and folder bits out of
// the mask instead. A folder therefore comes in through what it contains.
const char KHotSwapByFileTypeColorsQuery[] =
    DIRECT_ROWS COLOURED("f") " AND (" KIND_MATCH("f") " OR " CONTAINS("f", "an", "fi", KIND_MATCH("fi")) ")";
const char KHotSwapByFileTypeColors_FilteredQuery[] = ZRV_SQL_GROUPED_ROWS_HEAD
    SEARCHED_ROWS COLOURED("f") " AND (" KIND_MATCH("f") " OR " CONTAINS("f", "an", "fi", KIND_MATCH("fi")) ")"
    " UNION " INDIRECT_ROWS COLOURED("f") " AND " CONTAINS_SEARCHED(
        "(" KIND_MATCH("fi") " OR " CONTAINS("fi", "an2", "fi2", KIND_MATCH("fi2")) ")")
    ZRV_SQL_GROUPED_ROWS_TAIL;
const char KHotSwapDevicesColorsQuery[] =
    DIRECT_ROWS COLOURED("f") " AND (" DEVICE_MATCH("f") " OR " CONTAINS("f", "an", "fi", DEVICE_MATCH("fi")) ")";
// Only the device type decides what fits here, so this text has no :filekind, but its
// device-folder part needs the preset type ids.
const char KHotSwapDevicesColors_FilteredQuery[] = ZRV_SQL_GROUPED_ROWS_HEAD
    SEARCHED_ROWS COLOURED("f") " AND (" DEVICE_MATCH("f")
        " OR (" A_FOLDER("f") " AND " CONTAINS("f", "an", "fi", DEVICE_MATCH("fi")) "))"
    " UNION " INDIRECT_ROWS COLOURED("f") " AND " A_FOLDER("f") " AND " CONTAINS_SEARCHED(
        "(" DEVICE_MATCH("fi") " OR " CONTAINS("fi", "an2", "fi2", DEVICE_MATCH("fi2")) ")")
    " UNION " DEVICE_FOLDERS_WITH_MATCHING_PRESET OF_THE_DEVICE_TYPE
    " UNION " PATCHES_WITH_MATCHING_PRESETS OF_THE_DEVICE_TYPE
    ZRV_SQL_GROUPED_ROWS_TAIL;
// A chain in a drum pad takes no drum-group device nor its presets.
const char KHotSwapDevicesInInstrumentChainColorsQuery[] =
    DIRECT_ROWS COLOURED("f") " AND (" DEVICE_MATCH("f") " OR " KIND_MATCH("f")
        " OR " CONTAINS("f", "an", "fi", DEVICE_OR_KIND("fi") " AND " NO_DRUM_GROUP_FILE("fi")) ")"
    EXCEPT_DRUM_GROUP;
// The drum group is kept out twice. The tests inside the search stop a folder from being listed
// just because it holds a drum-group file; the EXCEPT parts remove those files themselves. SQLite
// evaluates compound selects from left to right, so the EXCEPT at the end acts on the whole union
// before it.
const char KHotSwapDevicesInInstrumentChainColors_FilteredQuery[] = ZRV_SQL_GROUPED_ROWS_HEAD
    INSTRUMENT_SEARCH(AND_NO_DRUM_GROUP_FILE, AND_NO_DRUM_GROUP_FILE)
    EXCEPT_DRUM_GROUP
    ZRV_SQL_GROUPED_ROWS_TAIL;
const char KHotSwapDevicesInInstrumentColors_FilteredQuery[] = ZRV_SQL_GROUPED_ROWS_HEAD
    INSTRUMENT_SEARCH(ANY_FILE, ANY_FILE)
    ZRV_SQL_GROUPED_ROWS_TAIL;
// The chain query without its drum-group exclusion.
const char KHotSwapDevicesInInstrumentQuery[] =
    DIRECT_ROWS COLOURED("f") " AND (" DEVICE_MATCH("f") " OR " KIND_MATCH("f")
        " OR " CONTAINS("f", "an", "fi", DEVICE_OR_KIND("fi")) ")";
// Four texts for two independent choices: with or without a search, and for one device type or for
// all. SBindEnabledColorsPluginsQuery makes both choices.
const char KLoadEnabledColorsPluginsQuery[] = PLUGINS;
const char KLoadEnabledColorsPlugins_FilterSearchQuery[] = PLUGINS PLUGINS_SEARCHED;
const char KLoadEnabledColorsPlugins_HotswapQuery[] = PLUGINS OF_THE_DEVICE_TYPE;
const char KLoadEnabledColorsPlugins_SearchHotswapQuery[] = PLUGINS OF_THE_DEVICE_TYPE PLUGINS_SEARCHED;
// clang-format on

namespace {

// A query text added above needs its row here as well, because the binders fetch their statements
// as registered ones.
constexpr TStatementDef kStatements[] = {
    {"KAllFilesOrFoldersForColorsAndMaskQuery", KAllFilesOrFoldersForColorsAndMaskQuery},
    {"KAllFilesOrFoldersForColorsAndMask_FilteredQuery", KAllFilesOrFoldersForColorsAndMask_FilteredQuery},
    {"KDevicesOfTypeWithMatchingPresetsInVirtualFolders", KDevicesOfTypeWithMatchingPresetsInVirtualFolders},
    {"KHotSwapByFileTypeColorsQuery", KHotSwapByFileTypeColorsQuery},
    {"KHotSwapByFileTypeColors_FilteredQuery", KHotSwapByFileTypeColors_FilteredQuery},
    {"KHotSwapDevicesColorsQuery", KHotSwapDevicesColorsQuery},
    {"KHotSwapDevicesColors_FilteredQuery", KHotSwapDevicesColors_FilteredQuery},
    {"KHotSwapDevicesInInstrumentChainColorsQuery", KHotSwapDevicesInInstrumentChainColorsQuery},
    {"KHotSwapDevicesInInstrumentChainColors_FilteredQuery", KHotSwapDevicesInInstrumentChainColors_FilteredQuery},
    {"KHotSwapDevicesInInstrumentColors_FilteredQuery", KHotSwapDevicesInInstrumentColors_FilteredQuery},
    {"KHotSwapDevicesInInstrumentQuery", KHotSwapDevicesInInstrumentQuery},
    {"KLoadEnabledColorsPluginsQuery", KLoadEnabledColorsPluginsQuery},
    {"KLoadEnabledColorsPlugins_FilterSearchQuery", KLoadEnabledColorsPlugins_FilterSearchQuery},
    {"KLoadEnabledColorsPlugins_HotswapQuery", KLoadEnabledColorsPlugins_HotswapQuery},
    {"KLoadEnabledColorsPlugins_SearchHotswapQuery", KLoadEnabledColorsPlugins_SearchHotswapQuery},
};

// Bound as :presetfilekind, which only the two searching plug-in texts get.
constexpr std::int32_t kPluginPresetKinds = 0x4000;
constexpr std::int32_t kPluginKind = 0x8000;
constexpr std::int32_t kFolderKind = 0x200;
// This and the next two are values for :groupid, which selects the folder names a preset may lie
// in.
constexpr std::int32_t kInstrumentPresets = 2;
constexpr std::int32_t kAudioEffectPresets = 5;
constexpr std::int32_t kMidiEffectPresets = 6;

// The array reference admits only literals of four characters plus the terminator; a shorter or
// longter one does not compile.
std::int32_t TypeId(const char (&code)[5]) { return static_cast<std::int32_t>(AFileTypes::MakeTypeId(code)); }

// Bit 0 stands for no colour and is set in every stored value, so index 0 finds every entry.
std::int32_t ColorMask(std::int32_t index) { return static_cast<std::int32_t>(1u << (index % 32)); }

// The file kinds the target takes; the file lists leave plug-ins and plain folders to their own tests.
std::int32_t ColorFileKinds(const THotSwapFilter &filter) {
    // Keeps the plug-in bit, as the queries for an empty filter exclude plug-ins by file type.
    if (filter.IsEmpty())
        return KAllFileKinds;
    // A mask of 0x8203 becomes 0x0003. If the folder bit stayed, coloured folders would fit by
    // their own kind whatever they contain. A chain whose value is an instrument also ends here,
    // with the filter's own mask.
    if (filter.mKind == THotSwapFilter::kFileKind || filter.mKind == THotSwapFilter::kFileKindOther ||
        filter.mValue == THotSwapFilter::kInstrument)
        return filter.mFileKindMask & ~(kPluginKind | kFolderKind);
    // Reached by chains with a value other than an instrument.
    if (filter.mKind == THotSwapFilter::kChainInRack)
        return THotSwapFilter::kSampleKinds;
    // What is left are plain device filters; their queries have no :filekind, so this value goes
    // unused.
    return KAllFileKinds;
}

// For texts that look for devices through their presets. The file-kind search has no such part and
// does without this call.
void BindPresetTypes(TDbStatement &query) {
    query.BindInt(":xprfileid", TypeId("xpr-"))
        .BindInt(":xgrfileid", TypeId("xgr-"))
        .BindInt(":devfolderid", TypeId("dfld"));
}

// Binds the two parameters that all searching texts share; the caller adds those of the chosen
// text.
TDbStatementRef SearchStatement(TFileDatabase &database, const char *sql, std::int32_t index,
                                const std::string &pattern) {
    TDbStatementRef query = SRegisteredStatement(database, sql);
    query->BindText(":pattern", pattern).BindInt(":colormask", ColorMask(index));
    return query;
}

TDbStatementRef ColorStatement(TFileDatabase &database, const char *sql, std::int32_t index) {
    TDbStatementRef query = SRegisteredStatement(database, sql);
    // Index 5 binds 1 << 5 = 32. Index 33 wraps around to bit 1 and binds 2.
    query->BindInt(":colormask", ColorMask(index));
    return query;
}

} // namespace

std::span<const TStatementDef> TColorsLabelDbComponent::StatementDefinitions() { return kStatements; }

void TColorsLabelDbComponent::RegisterStatements() { SRegisterStatements(*mDatabase, kStatements); }

// The steps depend on their order: the merge sorts the file rows by id, and the plug-in rows are
// added only after that.
std::vector<TFileData> TColorsLabelDbComponent::FilesForColor(std::int32_t index, const std::string &pattern,
                                                              const THotSwapFilter &filter) {
    std::vector<TFileData> rows = SQueryToFileDataVector(SBindColorsQuery(*mDatabase, index, pattern, filter));
    // Patterns of at most two columns do not search, and the preset lookup exists only as a
    // search.
    if (SIsWiderThanTwoColumns(pattern))
        SAppendFileDataUniqueById(rows, filter.IsEmpty() ? SColorDevicesOfAllTypes(*mDatabase, index, pattern)
                                                         : SColorDevicesForFilter(*mDatabase, index, pattern, filter));
    // The other file-kind filter does get plug-ins, and of all device types, since the plug-in
    // binder treats it like an empty filter.
    if (filter.mKind != THotSwapFilter::kFileKind) {
        const std::vector<TFileData> plugins =
            SQueryToPluginFileDataVector(SBindEnabledColorsPluginsQuery(*mDatabase, index, pattern, filter));
        // Added behind the sorted file rows, in the order of their own query and without a check
        // against the ids already present.
        rows.insert(rows.end(), plugins.begin(), plugins.end());
    }
    return rows;
}

// Returns a bound statement without running it. The choice goes by empty filter first, then by
// search or not, then by the target.
TDbStatementRef SBindColorsQuery(TFileDatabase &database, std::int32_t index, const std::string &pattern,
                                 const THotSwapFilter &filter) {
    // ColorMask relies on this: -1 % 32 is -1 in C++, and shifting by a negative count is
    // undefined. There is no upper limit, as larger indexes wrap.
    ZRV_ASSERT(index >= 0);
    const std::int32_t kinds = ColorFileKinds(filter);
    const bool searches = SIsWiderThanTwoColumns(pattern);
    if (filter.IsEmpty()) {
        if (!searches) {
            TDbStatementRef query = ColorStatement(database, KAllFilesOrFoldersForColorsAndMaskQuery, index);
            query->BindInt(":filekind", kinds);
            return query;
        }
        TDbStatementRef query =
            SearchStatement(database, KAllFilesOrFoldersForColorsAndMask_FilteredQuery, index, pattern);
        query->BindInt(":filekind", kinds);
        BindPresetTypes(*query);
        return query;
    }
    // The same order with a search as without one: a drum-pad chain, then an instrument, then a file
    // kind, so that a file-kind filter whose value is an instrument searches as an instrument.
    const bool byFileKind = filter.mKind == THotSwapFilter::kFileKind || filter.mKind == THotSwapFilter::kFileKindOther;
    if (searches) {
        // Tested before the file kind, because a file-kind filter may also carry the instrument
        // value. The chain test picks the text that leaves out the drum group.
        if (filter.mKind == THotSwapFilter::kChainInRack || filter.mValue == THotSwapFilter::kInstrument) {
            TDbStatementRef query = SearchStatement(database,
                                                    filter.mKind == THotSwapFilter::kChainInRack
                                                        ? KHotSwapDevicesInInstrumentChainColors_FilteredQuery
                                                        : KHotSwapDevicesInInstrumentColors_FilteredQuery,
                                                    index, pattern);
            // These texts accept an entry by device type or by kind, so both are bound.
            query->BindInt(":devicetype", filter.mValue).BindInt(":filekind", kinds);
            BindPresetTypes(*query);
            return query;
        }
        // Kind 3 searches as kind 2, as it lists without a search.
        if (byFileKind) {
            TDbStatementRef query = SearchStatement(database, KHotSwapByFileTypeColors_FilteredQuery, index, pattern);
            query->BindInt(":filekind", kinds);
            return query;
        }
        // Remaining filters name a single device type, and the kinds computed above are not
        // needed.
        TDbStatementRef query = SearchStatement(database, KHotSwapDevicesColors_FilteredQuery, index, pattern);
        query->BindInt(":devicetype", filter.mValue);
        BindPresetTypes(*query);
        return query;
    }
    // The unsearched texts do not look at presets, so the preset type ids are not bound in this
    // half.
    if (filter.mKind == THotSwapFilter::kChainInRack || filter.mValue == THotSwapFilter::kInstrument) {
        TDbStatementRef query =
            ColorStatement(database,
                           filter.mKind == THotSwapFilter::kChainInRack ? KHotSwapDevicesInInstrumentChainColorsQuery
                                                                        : KHotSwapDevicesInInstrumentQuery,
                           index);
        query->BindInt(":devicetype", filter.mValue).BindInt(":filekind", kinds);
        return query;
    }
    if (byFileKind) {
        TDbStatementRef query = ColorStatement(database, KHotSwapByFileTypeColorsQuery, index);
        query->BindInt(":filekind", kinds);
        return query;
    }
    TDbStatementRef query = ColorStatement(database, KHotSwapDevicesColorsQuery, index);
    query->BindInt(":devicetype", filter.mValue);
    return query;
}

TDbStatementRef SBindEnabledColorsPluginsQuery(TFileDatabase &database, std::int32_t index, const std::string &pattern,
                                               const THotSwapFilter &filter) {
    ZRV_ASSERT(index >= 0);
    // Decides both the text and, at the end, whether :devicetype is bound; the two uses have to
    // agree.
    const bool anyDevice = filter.IsEmpty() || filter.mKind == THotSwapFilter::kFileKindOther;
    TDbStatementRef query;
    if (SIsWiderThanTwoColumns(pattern)) {
        query = SearchStatement(database,
                                anyDevice ? KLoadEnabledColorsPlugins_FilterSearchQuery
                                          : KLoadEnabledColorsPlugins_SearchHotswapQuery,
                                index, pattern);
        // Only the searching texts look for plug-ins by their presets and need this.
        query->BindInt(":presetfilekind", kPluginPresetKinds);
    } else {
        query = ColorStatement(
            database, anyDevice ? KLoadEnabledColorsPluginsQuery : KLoadEnabledColorsPlugins_HotswapQuery, index);
    }
    if (!anyDevice)
        query->BindInt(":devicetype", filter.mValue);
    return query;
}

// Unlike the other binders here, this one runs its statement and returns the rows. The caller
// checks beforehand that the pattern is wide enough to search.
std::vector<TFileData> SBindDevicesWithPresetsInVirtualFoldersQuery(TFileDatabase &database, std::int32_t index,
                                                                    const std::string &pattern, std::int32_t deviceType,
                                                                    std::int32_t presetGroup) {
    ZRV_ASSERT(index >= 0);
    TDbStatementRef query =
        SearchStatement(database, KDevicesOfTypeWithMatchingPresetsInVirtualFolders, index, pattern);
    BindPresetTypes(*query);
    // The two values belong together: an audio effect goes with group 5, a MIDI effect with 6, an
    // instrument with 2.
    query->BindInt(":devicetype", deviceType).BindInt(":groupid", presetGroup);
    return SQueryToFileDataVector(query);
}

std::vector<TFileData> SColorDevicesForFilter(TFileDatabase &database, std::int32_t index, const std::string &pattern,
                                              const THotSwapFilter &filter) {
    // A chain always asks for instruments, whatever device type the filter carries, and then drops
    // the drum kit, in line with the chain queries.
    if (filter.mKind == THotSwapFilter::kChainInRack) {
        std::vector<TFileData> rows = SBindDevicesWithPresetsInVirtualFoldersQuery(
            database, index, pattern, THotSwapFilter::kInstrument, kInstrumentPresets);
        rows.erase(SRemoveBuiltinDeviceNameEntries(rows.begin(), rows.end()), rows.end());
        return rows;
    }
    // A filter without a device type has no devices to look up.
    if (filter.mValue == 0)
        return {};
    return SBindDevicesWithPresetsInVirtualFoldersQuery(database, index, pattern, filter.mValue,
                                                        SPresetGroupForDeviceType(filter.mValue));
}

// Runs the same query once per device type and strings the results together unsorted;
// SAppendFileDataUniqueById puts them in order when FilesForColor merges them.
std::vector<TFileData> SColorDevicesOfAllTypes(TFileDatabase &database, std::int32_t index,
                                               const std::string &pattern) {
    std::vector<TFileData> rows = SBindDevicesWithPresetsInVirtualFoldersQuery(
        database, index, pattern, THotSwapFilter::kInstrument, kInstrumentPresets);
    for (const std::int32_t deviceType : {THotSwapFilter::kAudioEffect, THotSwapFilter::kMidiEffect}) {
        const std::vector<TFileData> more = SBindDevicesWithPresetsInVirtualFoldersQuery(
            database, index, pattern, deviceType, SPresetGroupForDeviceType(deviceType));
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

std::int32_t SPresetGroupForDeviceType(std::int32_t deviceType) {
    switch (deviceType) {
    case THotSwapFilter::kAudioEffect:
        return kAudioEffectPresets;
    case THotSwapFilter::kMidiEffect:
        return kMidiEffectPresets;
    // Instruments and any device type not named above share the instrument group.
    default:
        return kInstrumentPresets;
    }
}

// For equal ids the direct match comes first; two rows alike in both respects compare as equal,
// which std::sort needs from its comparison.
bool SCompareFileDataByIdDirectFirst(const TFileData &left, const TFileData &right) {
    if (left.mFileId != right.mFileId)
        return left.mFileId < right.mFileId;
    return left.mIsDirectMatch && !right.mIsDirectMatch;
}

// Leaves target sorted by id, so its former order is lost. With 7 (indirect) and 3 in target and 7
// (direct) in other, the result is 3 and the direct 7.
void SAppendFileDataUniqueById(std::vector<TFileData> &target, const std::vector<TFileData> &other) {
    target.insert(target.end(), other.begin(), other.end());
    std::sort(target.begin(), target.end(), SCompareFileDataByIdDirectFirst);
    // std::unique compares neighbours and keeps the first of each run, so the sort has to come
    // first, and its direct-first rule decides which row survives.
    target.erase(
        std::unique(target.begin(), target.end(),
                    [](const TFileData &left, const TFileData &right) { return left.mFileId == right.mFileId; }),
        target.end());
}

// Works like std::remove_if: it moves the kept rows forward and returns their new end, and the
// caller has to erase the rest. Rows are recognised by name alone, not by device id.
std::vector<TFileData>::iterator SRemoveBuiltinDeviceNameEntries(std::vector<TFileData>::iterator first,
                                                                 std::vector<TFileData>::iterator last) {
    return std::remove_if(first, last, [](const TFileData &row) { return row.mName == SDrumKitName(); });
}
