/*
 * Builds the queries behind the Vexa device tag folders and turns their rows into folder names,
 * file lists and patch references. The SQL is put together from macros, so the plain and the
 * searching form of a list share their base conditions. At run time the search pattern picks the
 * form, a small function binds the remaining parameter, and the member functions run the statement
 * and read the rows. The free functions take the database as an argument, so the same statements
 * can be bound without the component.
 */
#include "library/TKxdLabelDbComponent.h"

#include "library/FileDataReaders.h"
#include "library/FileRecordStatements.h"
#include "library/LabelQueries.h"
#include "library/LabelStatementBlocks.h"
#include "library/PluginScanColumns.h"
#include "library/TFileDatabase.h"
#include "library/VexaCategoryDeviceIds.h"
#include "shared/database/TextDisplayWidth.h"

// clang-format off
#define SEARCHED(x) ZRV_SQL_SEARCH_MATCH(x, ":pattern")
// The visible Vexa device files below the library roots whose "device-name" is `name`; a file below
// two roots comes twice.
#define PATCHES_OF(name)                                                                                               \
    " FROM files AS f INNER JOIN " ZRV_SQL_BELOW_ROOTS_TABLE(ZRV_SQL_LIBRARY_ROOTS)                                    \
    " AS an ON (f.file_id = an.file_id)"                                                                               \
    " WHERE f.file_kind & 0x010 <> 0 AND f.file_id IN (SELECT md1.file_id FROM metadata md1, metadata_values mv1"      \
    " WHERE md1.value_id = mv1.id AND md1.key = metadatakeyid('device-name') AND mv1.value = " name ")"                \
    " AND " ZRV_SQL_VISIBLE("f")
// f is the "patch-file" reference of a visible file pf (that passes the test).
#define REFERENCED_BY_PRESET(test)                                                                                     \
    "f.file_id IN (SELECT metadata.value_id FROM files AS pf INNER JOIN metadata ON (metadata.file_id = pf.file_id) "  \
    "WHERE metadata.key = metadatakeyid('patch-file') AND " ZRV_SQL_VISIBLE("pf") test ")"
#define WITH_PRESETS " AND " REFERENCED_BY_PRESET("")
// A patch matches by itself or through a visible preset that refers to it and matches. The outer
// parentheses are needed: without them the OR would let in a referenced file of another device
// name or outside the library roots.
#define MATCHING_SEARCH " AND (" SEARCHED("f") " OR " REFERENCED_BY_PRESET(" AND " SEARCHED("pf")) ")"
// The inner select gives one constant row per match and does not remove duplicates, so a patch
// below two roots counts as 2. The result is fit for a test against zero, not for display as a
// number of patches.
#define COUNT_MATCHING(name) "SELECT COUNT(*) FROM (SELECT 1" PATCHES_OF(name) MATCHING_SEARCH ")"
// The device is found by the text of its "device-folder" value, and DISTINCT keeps a file to one
// row if several metadata rows match. The text ends inside the WHERE clause, so that a search
// condition can be appended with AND.
#define BARE_DEVICES                                                                                                   \
    "SELECT DISTINCT " ZRV_SQL_FILE_ROW_DIRECT " FROM files AS f, metadata AS md, metadata_values AS mv WHERE "        \
    "f.file_id = md.file_id AND md.value_id = mv.id AND md.key = metadatakeyid('device-folder') AND mv.value = "       \
    ":deviceid AND " ZRV_SQL_BELOW_ROOTS("f", ZRV_SQL_CORE_ROOTS) " AND " ZRV_SQL_VISIBLE("f")
// For the key "patch-file" the value_id column is itself the file id of the patch, so it is
// compared with :fileid directly and metadata_values is not joined.
#define PRESETS_OF_PATCH                                                                                               \
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT " FROM files AS f, metadata AS md WHERE md.file_id = f.file_id AND md.key = "    \
    "metadatakeyid('patch-file') AND md.value_id = :fileid AND " ZRV_SQL_VISIBLE("f")

const char KCountKxdTagFolder_FileSearch_Query[] = COUNT_MATCHING(":devicename");
// The union of constant rows is one row when any patch exists: the count is 0 or 1.
const char KCountKxdTagFolder_ForDevice_Query[] =
    "SELECT COUNT(*) FROM (SELECT 1" PATCHES_OF(":devicename")
    " UNION SELECT 1" PATCHES_OF(":devicename") WITH_PRESETS ")";
// Instrument, MIDI effect, audio effect.
const char KCountKxdTagFolders_FileSearch_Query[] =
    "SELECT (" COUNT_MATCHING("'" ZRV_VEXA_INSTRUMENT_NAME "'") "),"
    " (" COUNT_MATCHING("'" ZRV_VEXA_MIDI_EFFECT_NAME "'") "),"
    " (" COUNT_MATCHING("'" ZRV_VEXA_AUDIO_EFFECT_NAME "'") ")";
// Unlike the patch reference below, the name is text, so value_id has to be resolved through
// metadata_values.
const char KGetPatchNameByFileIdQuery[] =
    "SELECT mv.value   FROM metadata_values mv, metadata md  WHERE md.value_id = mv.id    AND md.key = "
    "metadatakeyid('patch-name')    AND md.file_id = :fileid ";
const char KGetPatchRefByFileIdQuery[] =
    "SELECT md.value_id   FROM metadata md  WHERE md.key = metadatakeyid('patch-file')    AND md.file_id = :fileid ";
const char KKxdBareDevicesQuery[] = BARE_DEVICES;
const char KKxdBareDevices_FileSearch_Query[] = BARE_DEVICES " AND " SEARCHED("f");
// UNION removes equal rows across both halves, so a patch that lies below two roots and also has
// presets is still listed once.
const char KKxdPatchesQuery[] =
    "SELECT DISTINCT " ZRV_SQL_FILE_ROW_DIRECT PATCHES_OF(":devicename")
    " UNION SELECT DISTINCT " ZRV_SQL_FILE_ROW_DIRECT PATCHES_OF(":devicename") WITH_PRESETS;
// Without DISTINCT: a patch below two library roots comes twice.
const char KKxdPatches_FileSearch_Query[] = "SELECT " ZRV_SQL_FILE_ROW_DIRECT PATCHES_OF(":devicename") MATCHING_SEARCH;
const char KKxdQorbPresetWithSearchQuery[] = PRESETS_OF_PATCH " AND " SEARCHED("f");
const char KKxdQorbPresetsQuery[] = PRESETS_OF_PATCH;
// clang-format on

namespace {

// Registration and StatementDefinitions both work from this table, so a new query constant needs a
// row here before it can be fetched as a registered statement.
constexpr TStatementDef kStatements[] = {
    {"KCountKxdTagFolder_FileSearch_Query", KCountKxdTagFolder_FileSearch_Query},
    {"KCountKxdTagFolder_ForDevice_Query", KCountKxdTagFolder_ForDevice_Query},
    {"KCountKxdTagFolders_FileSearch_Query", KCountKxdTagFolders_FileSearch_Query},
    {"KGetPatchNameByFileIdQuery", KGetPatchNameByFileIdQuery},
    {"KGetPatchRefByFileIdQuery", KGetPatchRefByFileIdQuery},
    {"KKxdBareDevicesQuery", KKxdBareDevicesQuery},
    {"KKxdBareDevices_FileSearch_Query", KKxdBareDevices_FileSearch_Query},
    {"KKxdPatchesQuery", KKxdPatchesQuery},
    {"KKxdPatches_FileSearch_Query", KKxdPatches_FileSearch_Query},
    {"KKxdQorbPresetWithSearchQuery", KKxdQorbPresetWithSearchQuery},
    {"KKxdQorbPresetsQuery", KKxdQorbPresetsQuery},
};

} // namespace

std::span<const TStatementDef> TKxdLabelDbComponent::StatementDefinitions() { return kStatements; }

void TKxdLabelDbComponent::RegisterStatements() { SRegisterStatements(*mDatabase, kStatements); }

// Chooses between three sources: the single folder of a hot-swap, the fixed list when there is no
// real search, or the folders in which the search finds something.
std::vector<TString> TKxdLabelDbComponent::CountTagFolders(const std::string &pattern, const THotSwapFilter &filter) {
    // A filter of any other kind is answered completely by the hot-swap function, even when that
    // answer is empty. An empty filter and kFileKindOther go on to the general list below.
    if (!filter.IsEmpty() && filter.mKind != THotSwapFilter::kFileKindOther)
        return SCountKxdTagFolders(*mDatabase, pattern, filter);
    // Without a search the three folders are named without asking the database, so a folder can be
    // shown that has no patches.
    if (!SIsWiderThanTwoColumns(pattern))
        return {SVexaInstrumentCategoryName(), SVexaAudioEffectCategoryName(), SVexaMidiEffectCategoryName()};
    TDbStatementRef query = SRegisteredStatement(*mDatabase, KCountKxdTagFolders_FileSearch_Query);
    query->BindText(":pattern", pattern);
    std::vector<TString> names;
    if (!query->Next())
        return names;
    query->CheckColumnCount(3);
    if (SColumnInt(*query, 0) > 0)
        names.push_back(SVexaInstrumentCategoryName());
    // The columns come as instrument, MIDI effect, audio effect, but the audio effect folder is
    // shown second, so column 2 is read before column 1. Counts of 4, 0 and 2 give the instrument
    // folder and then the audio effect folder.
    if (SColumnInt(*query, 2) > 0)
        names.push_back(SVexaAudioEffectCategoryName());
    if (SColumnInt(*query, 1) > 0)
        names.push_back(SVexaMidiEffectCategoryName());
    return names;
}

std::vector<TString> SCountKxdTagFolders(TFileDatabase &database, const std::string &pattern,
                                         const THotSwapFilter &filter) {
    // Other filter kinds do not name a device category, so they get no folder and no query is run.
    if (filter.mKind != THotSwapFilter::kDevice && filter.mKind != THotSwapFilter::kChainInRack)
        return {};
    const TString name = SVexaCategoryName(filter.mValue);
    TDbStatementRef query =
        SPatternStatement(database, pattern, KCountKxdTagFolder_FileSearch_Query, KCountKxdTagFolder_ForDevice_Query);
    query->BindText(":devicename", name);
    // The search statement counts matching rows while the plain one gives 0 or 1, so just the
    // difference between zero and more has a meaning here.
    if (SNextRowInt(query, 0) > 0)
        return {name};
    return {};
}

// The folder name serves two purposes: for patches it is compared with "device-name" as it stands,
// for bare devices it is first translated to a device id.
std::vector<TFileData> TKxdLabelDbComponent::FilesForTagFolder(const TString &tagFolder, const std::string &pattern,
                                                               bool bareDevices) {
    return SQueryToFileDataVector(bareDevices ? SBindKxdBareDevicesQuery(*mDatabase, tagFolder, pattern)
                                              : SBindKxdPatchesQuery(*mDatabase, tagFolder, pattern));
}

// Both candidate statements use the parameter name :devicename, so one bind serves whichever the
// pattern selects. The same holds for the parameters of the two functions like it below.
TDbStatementRef SBindKxdPatchesQuery(TFileDatabase &database, const TString &deviceName, const std::string &pattern) {
    TDbStatementRef query = SPatternStatement(database, pattern, KKxdPatches_FileSearch_Query, KKxdPatchesQuery);
    query->BindText(":devicename", deviceName);
    return query;
}

TDbStatementRef SBindKxdBareDevicesQuery(TFileDatabase &database, const TString &tagFolder,
                                         const std::string &pattern) {
    TDbStatementRef query =
        SPatternStatement(database, pattern, KKxdBareDevices_FileSearch_Query, KKxdBareDevicesQuery);
    // Bare devices are matched by their "device-folder" value, which holds a device id and not the
    // category name shown to the user.
    query->BindText(":deviceid", SVexaDeviceIdForCategory(tagFolder));
    return query;
}

std::vector<TFileData> TKxdLabelDbComponent::DevicePresets(std::int32_t fileId, const std::string &pattern) {
    return SQueryToFileDataVector(SBindKxdDevicePresetsQuery(*mDatabase, fileId, pattern));
}

TDbStatementRef SBindKxdDevicePresetsQuery(TFileDatabase &database, std::int32_t fileId, const std::string &pattern) {
    TDbStatementRef query = SPatternStatement(database, pattern, KKxdQorbPresetWithSearchQuery, KKxdQorbPresetsQuery);
    query->BindInt(":fileid", fileId);
    return query;
}

// The reference and the name are looked up separately, so a file that has just one of them still
// gets that one filled in.
TPatchRefAndName TKxdLabelDbComponent::GetPatchRefAndName(std::int32_t fileId) {
    TPatchRefAndName result;
    // Ids of 0 or less answer with the default result and run no query.
    if (fileId <= 0)
        return result;
    {
        // The block ends the life of this statement reference before the next statement is
        // fetched.
        TDbStatementRef query = SRegisteredStatement(*mDatabase, KGetPatchRefByFileIdQuery);
        query->BindInt(":fileid", fileId);
        result.mPatchRef = SNextRowInt(query, 0);
    }
    TDbStatementRef query = SRegisteredStatement(*mDatabase, KGetPatchNameByFileIdQuery);
    query->BindInt(":fileid", fileId);
    // Just the first row is used; without a row the name keeps its initial value.
    if (query->Next()) {
        query->CheckColumnCount(1);
        result.mName = SColumnText(*query, 0);
    }
    return result;
}
