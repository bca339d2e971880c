/*
 * Builds the SQL behind the drums view, binds its values and reads the rows into vectors. The
 * macros hold shared SQL fragments, and each query has a plain form and a search form that also
 * matches :pattern. A public method first asks what the hot-swap target can take and may answer
 * with nothing at once. Otherwise the pattern's width picks the form, a binder fills in the fixed
 * drum values, and the rows are read as files or names. Statements are fetched as registered ones,
 * so RegisterStatements comes before the first query.
 */
#include "library/TDrumsLabelDbComponent.h"

#include "library/FileDataReaders.h"
#include "library/FileRecordStatements.h"
#include "library/LabelQueries.h"
#include "library/LabelStatementBlocks.h"
#include "library/LibraryDeviceNames.h"
#include "library/LibraryTypeIds.h"
#include "library/TFileDatabase.h"
#include "shared/database/TextDisplayWidth.h"

// clang-format off
#define SEARCHED(x) ZRV_SQL_SEARCH_MATCH(x, ":pattern")
// Used by the bare drum kit search and by the drum-entry test of the virtual folders; the other
// searches use SEARCHED. Both read the same :pattern, so the code that binds it need not know
// which one a statement holds.
#define SEARCHED_PLUS(x) ZRV_SQL_SEARCH_MATCH_PLUS(x, ":pattern")
// The folders named as one of the patterns of the group's virtual folders (of one of them).
#define VFOLDER_FOLDERS(test)                                                                                          \
    "SELECT f.file_id FROM vfolders AS vf, vfolder_patterns AS vfm, files AS f"                                        \
    " WHERE vf.vfolder_id = vfm.vfolder_id AND f.name = vfm.name AND vf.group_id = :groupid" test                      \
    " AND " ZRV_SQL_FOLDER("f")
// The extra test lands between the group condition and the folder check, so it has to begin with "
// AND ". Group and name are tested together: a virtual folder of the same name in another group
// adds no folders here.
#define VISIBLE_FOLDERS_OF_VFOLDER VFOLDER_FOLDERS(" AND vf.name = :vfoldername AND " ZRV_SQL_VISIBLE("f"))
// The value of one metadata key of f.
#define VALUE_OF(key)                                                                                                  \
    "(SELECT mv.value FROM metadata_values mv JOIN metadata m ON mv.id = m.value_id"                                   \
    " WHERE m.key = metadatakeyid('" key "') AND m.file_id = f.file_id)"
// A visible instrument-kit preset, instrument preset or sample.
#define DRUM_ENTRY                                                                                                     \
    ZRV_SQL_VISIBLE("f") " AND ((:devicename = " VALUE_OF("device-name")                                               \
    " OR (f.file_type = :xprfileid AND :devicetype = " VALUE_OF("device-type") "))"                                    \
    " OR f.file_kind & :audiofilekind <> 0)"
// The virtual folder vf has a visible library folder, named as one of its patterns, with a drum entry
// (that passes the test).
#define HAS_DRUM_CONTENT(test)                                                                                         \
    "EXISTS (SELECT 1 FROM vfolder_patterns as vfm JOIN files parentf ON parentf.name = vfm.name"                      \
    " JOIN files f ON f.parent_id = parentf.file_id"                                                                   \
    " WHERE vfm.vfolder_id = vf.vfolder_id AND " ZRV_SQL_VISIBLE("parentf")                                            \
    " AND " ZRV_SQL_PLACED_UNDER_ROOTS("parentf", ZRV_SQL_LIBRARY_ROOTS) " AND " DRUM_ENTRY test ")"
// The folders of the group's virtual folders that hold a visible sample.
#define SAMPLE_FOLDERS                                                                                                 \
    "SELECT f1.parent_id FROM files AS f1 WHERE f1.parent_id in (" VFOLDER_FOLDERS("") ")"                             \
    " AND f1.file_kind & :audiofilekind <> 0 AND " ZRV_SQL_VISIBLE("f1")
// Stands in a FROM list as a table with a file_id column to join on, where other queries put the
// roots test as a condition on a row.
#define BELOW_LIBRARY_ROOTS_TABLE ZRV_SQL_BELOW_ROOTS_TABLE(ZRV_SQL_LIBRARY_ROOTS)

// Kits are found by metadata, not by name: a file of type xgr- whose cont-device-id value is the
// drum kit's id. The joins are inner, so a file without that key gives no row. The text ends
// inside its WHERE clause, which lets the search form append " AND ..."; an ORDER BY or GROUP BY
// added here would break that form. The same holds for the other row queries below.
#define ALL_DRUM_KITS                                                                                                  \
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT " FROM files AS f, metadata AS md, metadata_values AS mv"                        \
    " WHERE f.file_id = md.file_id AND md.value_id = mv.id AND md.key = metadatakeyid('cont-device-id')"               \
    " AND mv.value = " ZRV_SQL_DRUM_KIT_DEVICE_ID " AND f.file_type = str2fourcc('xgr-')"                              \
    " AND " ZRV_SQL_PLACED_UNDER_ROOTS("f", ZRV_SQL_LIBRARY_ROOTS) " AND " ZRV_SQL_VISIBLE("f")
// The device entry is found whatever its flags.
#define BARE_DRUM_KIT                                                                                                  \
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT " FROM files AS f"                                                               \
    " JOIN metadata AS md ON md.file_id = f.file_id JOIN metadata_values AS mv ON mv.id = md.value_id"                 \
    " WHERE md.key = metadatakeyid('device-folder') AND mv.value = " ZRV_SQL_DRUM_KIT_DEVICE_ID                        \
    " AND " ZRV_SQL_PLACED_UNDER_ROOTS("f", ZRV_SQL_CORE_ROOTS)
// Takes direct children only: a sample in a subfolder of a matching folder is not returned. The
// inner f hides the outer one, so only ids pass between them. Visibility is asked of the folder,
// not of the sample.
#define SAMPLES_OF_VFOLDER                                                                                             \
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT " FROM files AS f, " BELOW_LIBRARY_ROOTS_TABLE " AS an"                          \
    " WHERE f.file_id IN (SELECT f.file_id FROM files AS f WHERE f.parent_id IN (" VISIBLE_FOLDERS_OF_VFOLDER ")"      \
    " AND f.file_kind & :audiofilekind <> 0) AND f.file_id = an.file_id"
// What lies in a drum virtual folder's library folders, itself not asked for visibility.
#define FILES_IN_VFOLDER                                                                                               \
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT " FROM files AS f WHERE f.file_id IN ("                                          \
    "SELECT f.file_id FROM files AS f WHERE f.file_id IN " ZRV_SQL_FILES_WITH_VALUE("device-name", ":devicename")      \
        " AND f.file_kind & 0x300 = 0 AND f.parent_id IN (" VISIBLE_FOLDERS_OF_VFOLDER ")"                             \
    " UNION SELECT f.file_id FROM files AS f WHERE f.parent_id IN (" VISIBLE_FOLDERS_OF_VFOLDER ")"                    \
        " AND f.file_type = :xprfileid AND f.file_id IN " ZRV_SQL_FILES_WITH_VALUE("device-type", ":devicetype")       \
    " UNION SELECT f.file_id FROM files AS f WHERE f.parent_id IN (" VISIBLE_FOLDERS_OF_VFOLDER ")"                    \
        " AND f.file_kind & :audiofilekind <> 0)"                                                                      \
    " AND EXISTS (SELECT 1 FROM ancestors AS an WHERE an.file_id = f.file_id AND EXISTS (SELECT 1 FROM places p"       \
    " WHERE p.file_id = an.ancestor_id AND p.folder_kind IN " ZRV_SQL_LIBRARY_ROOTS "))"
// Statement 13's outer vf is not held to the group: a sample folder comes under every virtual folder
// that has a pattern of its name.
#define VFOLDERS_FOR_SAMPLES(children)                                                                                 \
    "SELECT DISTINCT vf.name FROM vfolders AS vf, vfolder_patterns AS vfm, files AS f"                                 \
    " WHERE vf.vfolder_id = vfm.vfolder_id AND f.name = vfm.name AND f.file_id IN (" SAMPLE_FOLDERS ")"                \
    " AND " ZRV_SQL_BELOW_ROOTS("f", ZRV_SQL_LIBRARY_ROOTS) " AND f.file_id IN (" children ")"
// The test goes inside the EXISTS and applies to the drum entry f, so a search has to hit the
// content and not the virtual folder's name. EXISTS also gives one row per virtual folder however
// many entries match, which is why no DISTINCT is needed.
#define VFOLDERS_WITH_DRUM_CONTENT(test)                                                                               \
    "SELECT vf.name FROM vfolders AS vf WHERE vf.group_id = :groupid AND " HAS_DRUM_CONTENT(test)

// The extern declarations in the header give these const arrays external linkage; without them,
// const at namespace scope would make each one local to this file.
const char KAllDrumKitsQuery[] = ALL_DRUM_KITS;
const char KAllDrumKits_FilterSearchQuery[] = ALL_DRUM_KITS " AND " SEARCHED("f");
const char KBareDrumKitFromCoreLibraryQuery[] = BARE_DRUM_KIT;
const char KBareDrumKitFromCoreLibraryWithSearchQuery[] = BARE_DRUM_KIT " AND " SEARCHED_PLUS("f");
// Yields one row holding 1, or no row. The inner query returns the parent ids of samples, so it is
// the folder that must lie below the library roots.
const char KDoVirtualFoldersExistForAudioFilesQuery[] =
    "SELECT 1 WHERE EXISTS (SELECT 1 FROM (" SAMPLE_FOLDERS ") AS f, " BELOW_LIBRARY_ROOTS_TABLE " AS an"
    " WHERE f.parent_id = an.file_id)";
// The sample folders and the search hits meet only on parent_id, so the hit may be another child
// of the same folder. If folder 7 holds a sample and a preset and only the preset matches, folder
// 7 still counts.
const char KDoVirtualFoldersExistForAudioFilesWithSearchQuery[] =
    "SELECT 1 WHERE EXISTS (SELECT 1 FROM (" SAMPLE_FOLDERS ") AS f, " BELOW_LIBRARY_ROOTS_TABLE " AS an,"
    " (SELECT f.parent_id FROM files AS f WHERE " SEARCHED("f") ") AS p"
    " WHERE f.parent_id = an.file_id AND f.parent_id = p.parent_id)";
const char KDoVirtualFoldersExistQuery[] = "SELECT 1 WHERE EXISTS (" VFOLDERS_WITH_DRUM_CONTENT("") ")";
const char KDoVirtualFoldersExistWithSearchQuery[] =
    "SELECT 1 WHERE EXISTS (" VFOLDERS_WITH_DRUM_CONTENT(" AND " SEARCHED_PLUS("f")) ")";
const char KFindFilesInFolderForHotSwapSamplesQuery[] = SAMPLES_OF_VFOLDER;
// Here the appended search applies to the outer file row, so the sample itself must match.
const char KFindFilesInFolderForHotSwapSamplesWithSearchQuery[] = SAMPLES_OF_VFOLDER " AND " SEARCHED("f");
// UNION drops repeated ids, so a file that passes two of the three branches is still listed once.
// The first branch refuses kinds with a bit of 0x300, which keeps folders out even when they carry
// the device name. The roots test stands outside the branches and so holds for all three.
const char KFindFilesInVirtualFolderQuery[] = FILES_IN_VFOLDER;
const char KFindFilesInVirtualFolderWithSearchQuery[] = FILES_IN_VFOLDER " AND " SEARCHED("f");
// The children list is the parent ids of all files. A folder found through its samples is in that
// list already, so the plain form narrows nothing.
const char KFindVirtualFoldersForSamplesQuery[] = VFOLDERS_FOR_SAMPLES("SELECT f0.parent_id FROM files AS f0");
// The alias f0 keeps the searched child apart from f, which is the folder in the surrounding
// query.
const char KFindVirtualFoldersForSamplesWithSearchQuery[] =
    VFOLDERS_FOR_SAMPLES("SELECT f0.parent_id FROM files AS f0 WHERE " SEARCHED("f0"));
const char KFindVirtualFoldersQuery[] = VFOLDERS_WITH_DRUM_CONTENT("");
const char KFindVirtualFoldersWithSearchQuery[] = VFOLDERS_WITH_DRUM_CONTENT(" AND " SEARCHED_PLUS("f"));
// clang-format on

namespace {

// Both forms of each query are listed, because the choice between them is made only at the call.
// The order also gives the statement numbers: counted from 1, KFindVirtualFoldersForSamplesQuery
// is 13.
constexpr TStatementDef kStatements[] = {
    {"KAllDrumKitsQuery", KAllDrumKitsQuery},
    {"KAllDrumKits_FilterSearchQuery", KAllDrumKits_FilterSearchQuery},
    {"KBareDrumKitFromCoreLibraryQuery", KBareDrumKitFromCoreLibraryQuery},
    {"KBareDrumKitFromCoreLibraryWithSearchQuery", KBareDrumKitFromCoreLibraryWithSearchQuery},
    {"KDoVirtualFoldersExistForAudioFilesQuery", KDoVirtualFoldersExistForAudioFilesQuery},
    {"KDoVirtualFoldersExistForAudioFilesWithSearchQuery", KDoVirtualFoldersExistForAudioFilesWithSearchQuery},
    {"KDoVirtualFoldersExistQuery", KDoVirtualFoldersExistQuery},
    {"KDoVirtualFoldersExistWithSearchQuery", KDoVirtualFoldersExistWithSearchQuery},
    {"KFindFilesInFolderForHotSwapSamplesQuery", KFindFilesInFolderForHotSwapSamplesQuery},
    {"KFindFilesInFolderForHotSwapSamplesWithSearchQuery", KFindFilesInFolderForHotSwapSamplesWithSearchQuery},
    {"KFindFilesInVirtualFolderQuery", KFindFilesInVirtualFolderQuery},
    {"KFindFilesInVirtualFolderWithSearchQuery", KFindFilesInVirtualFolderWithSearchQuery},
    {"KFindVirtualFoldersForSamplesQuery", KFindVirtualFoldersForSamplesQuery},
    {"KFindVirtualFoldersForSamplesWithSearchQuery", KFindVirtualFoldersForSamplesWithSearchQuery},
    {"KFindVirtualFoldersQuery", KFindVirtualFoldersQuery},
    {"KFindVirtualFoldersWithSearchQuery", KFindVirtualFoldersWithSearchQuery},
};

// Compared with vfolders.group_id wherever a statement has :groupid.
constexpr std::int32_t kDrumsGroup = 3;
// The answers of THotSwapFilter::DrumsClass that the virtual folder methods act on. For any other
// answer they return an empty vector without a query.
constexpr std::int32_t kNoTarget = 0;
constexpr std::int32_t kSampleTarget = 1;
constexpr std::int32_t kInstrumentTarget = 2;

std::int32_t DevicePresetTypeId() { return static_cast<std::int32_t>(AFileTypes::MakeTypeId("xpr-")); }

// The drum-group device's presets and entry suit no target but an instrument (and kind 3).
bool TakesDrumKits(const THotSwapFilter &filter) {
    // The instrument value counts only together with the device kind: a chain target with the same
    // value does not pass.
    return filter.IsEmpty() ||
           (filter.mKind == THotSwapFilter::kDevice && filter.mValue == THotSwapFilter::kInstrument) ||
           filter.mKind == THotSwapFilter::kFileKindOther;
}

// Takes the statement and hands it back so that binders can be nested around the call that fetched
// it.
TDbStatementRef BindSampleValues(TDbStatementRef query) {
    // The kinds are a bit mask, and one shared bit is enough: a file_kind of 6 against a mask of 4
    // gives 4, which is not 0, so the file passes.
    query->BindInt(":groupid", kDrumsGroup).BindInt(":audiofilekind", THotSwapFilter::kSampleKinds);
    return query;
}

// For statements that accept all three sorts of drum entry: by device name, by the xpr- type with
// a matching device type, or by a sample bit. Statements about samples alone lack the first three
// parameters and go straight to BindSampleValues.
TDbStatementRef BindDrumEntryValues(TDbStatementRef query) {
    query->BindText(":devicename", SInstrumentKitName())
        .BindInt(":xprfileid", DevicePresetTypeId())
        .BindText(":devicetype", SInstrumentCategoryName());
    return BindSampleValues(query);
}

// For callers that have already picked the SQL with Choose. The same pattern must be given to
// both.
TDbStatementRef PatternStatement(TFileDatabase &database, const std::string &pattern, const char *sql) {
    TDbStatementRef query = SRegisteredStatement(database, sql);
    // The test must stay the same as in Choose. If the two differed, a search statement could run
    // without its pattern, or a pattern could be bound to a statement that has no such parameter.
    if (SIsWiderThanTwoColumns(pattern))
        query->BindText(":pattern", pattern);
    return query;
}

// Width decides, not length in bytes: "bd" is two columns and gives the plain form, "kic" is three
// and gives the search form.
const char *Choose(const std::string &pattern, const char *searchSql, const char *plainSql) {
    return SIsWiderThanTwoColumns(pattern) ? searchSql : plainSql;
}

} // namespace

// The span points into a static array, so it stays valid for the whole run.
std::span<const TStatementDef> TDrumsLabelDbComponent::StatementDefinitions() { return kStatements; }

// Dereferences the raw pointer, as the query methods do: the database must not be null and must
// outlive this component.
void TDrumsLabelDbComponent::RegisterStatements() { SRegisterStatements(*mDatabase, kStatements); }

// The target is checked before a statement is fetched, so one that takes no kits costs no query.
std::vector<TFileData> TDrumsLabelDbComponent::AllDrumKits(const std::string &pattern, const THotSwapFilter &filter) {
    if (!TakesDrumKits(filter))
        return {};
    return SQueryToFileDataVector(
        SPatternStatement(*mDatabase, pattern, KAllDrumKits_FilterSearchQuery, KAllDrumKitsQuery));
}

// Uses the same target test as AllDrumKits, so a target that rules out the presets rules out the
// device entry too. A search is put to each on its own and may leave one without the other.
std::vector<TFileData> TDrumsLabelDbComponent::BareDrumKitFromCoreLibrary(const std::string &pattern,
                                                                          const THotSwapFilter &filter) {
    if (!TakesDrumKits(filter))
        return {};
    return SQueryToFileDataVector(SPatternStatement(*mDatabase, pattern, KBareDrumKitFromCoreLibraryWithSearchQuery,
                                                    KBareDrumKitFromCoreLibraryQuery));
}

// Takes one of three ways: the label at once, nothing at once, or a query. A sample target goes to
// the database even without a search, since the drum folders may hold presets only.
std::vector<TString> TDrumsLabelDbComponent::DoVirtualFoldersExist(const std::string &pattern,
                                                                   const THotSwapFilter &filter) {
    const std::int32_t drumsClass = THotSwapFilter::DrumsClass(filter);
    // No target is treated like an instrument target: both are offered presets as well as samples.
    const bool drumEntries = drumsClass == kNoTarget || drumsClass == kInstrumentTarget;
    // Without a search there are always drum virtual folders to offer.
    if (!SIsWiderThanTwoColumns(pattern) && drumEntries)
        return {SDrumHitsName()};
    // Past this point there is either a search over drum entries or a sample target, with or
    // without a search.
    if (!drumEntries && drumsClass != kSampleTarget)
        return {};
    // The sample binder picks its own form from the pattern, so only the other one is handed SQL.
    TDbStatementRef query = drumEntries
                                ? SBindVirtualFoldersQuery(*mDatabase, pattern,
                                                           Choose(pattern, KDoVirtualFoldersExistWithSearchQuery,
                                                                  KDoVirtualFoldersExistQuery))
                                : SBindVirtualFoldersExistForAudioFilesQuery(*mDatabase, pattern);
    // The statement selects the constant 1 or nothing, so a value above 0 means that something was
    // found.
    if (SNextRowInt(query, 0) > 0)
        return {SDrumHitsName()};
    return {};
}

// The names come from the column that :vfoldername is compared with, so each can be passed on to
// FindFilesInVirtualFolder. The statements have no ORDER BY, so the order of the names is not
// fixed.
std::vector<TString> TDrumsLabelDbComponent::FindVirtualFolders(const std::string &pattern,
                                                                const THotSwapFilter &filter) {
    switch (THotSwapFilter::DrumsClass(filter)) {
    case kNoTarget:
    case kInstrumentTarget:
        return SQueryToNameVector(SBindVirtualFoldersQuery(
            *mDatabase, pattern, Choose(pattern, KFindVirtualFoldersWithSearchQuery, KFindVirtualFoldersQuery)));
    // Folders that hold presets but no visible sample drop out here.
    case kSampleTarget:
        return SQueryToNameVector(SBindVirtualFoldersForSamplesQuery(*mDatabase, pattern));
    default:
        return {};
    }
}

// Splits the targets exactly as FindVirtualFolders does; the two must change together, or a folder
// could be listed for a target and then opened with the wrong content. A name that no drum virtual
// folder has matches no rows.
std::vector<TFileData> TDrumsLabelDbComponent::FindFilesInVirtualFolder(const TString &virtualFolder,
                                                                        const std::string &pattern,
                                                                        const THotSwapFilter &filter) {
    switch (THotSwapFilter::DrumsClass(filter)) {
    case kNoTarget:
    case kInstrumentTarget:
        return SQueryToFileDataVector(SBindVirtualFolderFilesQuery(
            *mDatabase, pattern, virtualFolder,
            Choose(pattern, KFindFilesInVirtualFolderWithSearchQuery, KFindFilesInVirtualFolderQuery)));
    case kSampleTarget:
        return SQueryToFileDataVector(SBindFilesInFolderForHotSwapSamplesQuery(*mDatabase, pattern, virtualFolder));
    default:
        return {};
    }
}

TDbStatementRef SBindFilesInFolderForHotSwapSamplesQuery(TFileDatabase &database, const std::string &pattern,
                                                         const TString &virtualFolder) {
    TDbStatementRef query =
        BindSampleValues(SPatternStatement(database, pattern, KFindFilesInFolderForHotSwapSamplesWithSearchQuery,
                                           KFindFilesInFolderForHotSwapSamplesQuery));
    // Only the name differs from call to call; the group and the sample mask are fixed.
    query->BindText(":vfoldername", virtualFolder);
    return query;
}

// The SQL must be a form of the files query chosen for this same pattern, since the pattern is
// bound by width and not by looking at the text.
TDbStatementRef SBindVirtualFolderFilesQuery(TFileDatabase &database, const std::string &pattern,
                                             const TString &virtualFolder, const char *sql) {
    TDbStatementRef query = BindDrumEntryValues(PatternStatement(database, pattern, sql));
    // The name occurs in all three branches of the statement and is bound once, by parameter name.
    query->BindText(":vfoldername", virtualFolder);
    return query;
}

TDbStatementRef SBindVirtualFoldersForSamplesQuery(TFileDatabase &database, const std::string &pattern) {
    return BindSampleValues(SPatternStatement(database, pattern, KFindVirtualFoldersForSamplesWithSearchQuery,
                                              KFindVirtualFoldersForSamplesQuery));
}

// Needs no folder name: the statement asks about all drum virtual folders together.
TDbStatementRef SBindVirtualFoldersExistForAudioFilesQuery(TFileDatabase &database, const std::string &pattern) {
    return BindSampleValues(SPatternStatement(database, pattern, KDoVirtualFoldersExistForAudioFilesWithSearchQuery,
                                              KDoVirtualFoldersExistForAudioFilesQuery));
}

// Serves both the statements that list virtual folders and those that ask whether one exists, as
// they share the same parameters.
TDbStatementRef SBindVirtualFoldersQuery(TFileDatabase &database, const std::string &pattern, const char *sql) {
    return BindDrumEntryValues(PatternStatement(database, pattern, sql));
}
