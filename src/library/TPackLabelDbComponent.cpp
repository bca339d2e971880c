/*
 * Lists packs and library folders for the browser and brings the stored packs into line with lists
 * handed in. For listing, SBindLoadAllPacksQuery turns the filter kind into one of three binders,
 * each choosing between a search and a plain statement by the text, and the rows are read into
 * pack records. For updating, UpdatePacks loads the stored packs of one file type by name, writes
 * new and changed ones and removes those no longer listed, all in one transaction. Both sides
 * build on the same row macro, so its column order is shared.
 */
#include "library/TPackLabelDbComponent.h"

#include "library/FileDataReaders.h"
#include "library/FileRecordStatements.h"
#include "library/LabelQueries.h"
#include "library/LabelStatementBlocks.h"
#include "library/TFileDatabase.h"

#include <set>

// clang-format off
// One row per metadata value of a pack; a pack without metadata still gives one.
#define PACK_ROW(direct)                                                                                               \
    "SELECT f.file_id, f.name, md.key, CASE metadatakeytype(md.key)   WHEN 'int'    THEN md.value_id   ELSE 0 END "    \
    "AS int_value, CASE metadatakeytype(md.key)   WHEN 'string' THEN mv.value   ELSE '' END AS str_value, "            \
    "f.file_type, " direct " AS direct_match    FROM files AS f        LEFT JOIN metadata AS md ON f.file_id = "       \
    "md.file_id        LEFT JOIN metadata_values AS mv ON mv.id = md.value_id "
// Takes files of the given type at any depth below an entry named <packs>; the type is a
// four-character code turned into a number by str2fourcc.
#define PACK_RECORDS(type)                                                                                             \
    " WHERE f.file_type = str2fourcc('" type "')    AND f.file_id IN (SELECT file_id                        FROM "     \
    "ancestors                       WHERE ancestor_id IN (SELECT file_id                                          "   \
    "     FROM files                                              WHERE name = '<packs>')) "
#define AVAILABLE_PACKS PACK_RECORDS("vpak")
#define UNAVAILABLE_PACKS PACK_RECORDS("upck")
#define LIBRARY_FOLDERS                                                                                                \
    " WHERE f.file_type = str2fourcc('lfld') AND f.file_id IN (SELECT file_id FROM places WHERE folder_kind IN (0, "   \
    "6)) AND " ZRV_SQL_IN_TREE("f")
// The library folders in which a visible item (f0) passes the test.
#define LIBRARY_FOLDERS_HOLDING(test)                                                                                  \
    LIBRARY_FOLDERS " AND f.file_id IN (SELECT f0.place_id FROM files AS f0 WHERE " ZRV_SQL_IN_TREE("f0")              \
    " AND " test ")"
// Keeps the column order of PACK_ROW, so grouped and plain statements give rows of the same shape.
// Rows that differ only in direct_match become one with the higher value: a folder found by its
// own name (1) and by its contents (0) counts as a direct match.
#define GROUPED_PACKS(rows)                                                                                            \
    "SELECT file_id, name, key, int_value, str_value, file_type, max(direct_match) FROM (" rows                        \
    ") GROUP BY file_id, name, key, int_value, str_value, file_type"
// Under a filter only library folders are listed, never packs, and always as indirect matches,
// since it is an item inside them that passed the test.
#define FILTERED_PACKS(test) GROUPED_PACKS(PACK_ROW("0") LIBRARY_FOLDERS_HOLDING(test))

#define SEARCHED(x) ZRV_SQL_SEARCH_MATCH(x, ":pattern")
#define OF_FILE_KIND "f0.file_kind & :filekind <> 0"
// Compares a number in the files table, so :devicetype is bound here as an integer.
#define OF_DEVICE_TYPE "f0.device_type = :devicetype"
// Needs its parentheses, as further tests are joined to it with AND.
#define OF_DEVICE_TYPE_OR_FILE_KIND "(" OF_DEVICE_TYPE " OR " OF_FILE_KIND ")"
// A NULL device_id is no drum-group device either.
#define NO_DRUM_GROUP_DEVICE "f0.device_id IS NOT " ZRV_SQL_DRUM_KIT_DEVICE_ID

// Also read by UpdateAvailablePacks as the stored state, so whatever it returns may be removed
// when it is missing from the new list. Widening it would widen what an update deletes.
const char KLoadAllAvailablePacksQuery[] = PACK_ROW("1") AVAILABLE_PACKS;
// The three branches select different file types, so none of them repeats another's rows; UNION
// still drops identical rows within a branch.
const char KLoadAllPacksQuery[] =
    PACK_ROW("1") AVAILABLE_PACKS
    " UNION " PACK_ROW("1") UNAVAILABLE_PACKS
    " UNION " PACK_ROW("1") LIBRARY_FOLDERS;
const char KLoadAllPacksQuery_FilterByFileTypeQuery[] = FILTERED_PACKS(OF_FILE_KIND);
const char KLoadAllPacks_ChainInInstrumentHotswapQuery[] =
    FILTERED_PACKS(OF_DEVICE_TYPE_OR_FILE_KIND " AND " NO_DRUM_GROUP_DEVICE);
const char KLoadAllPacks_ChainInInstrumentSearchHotswapQuery[] =
    FILTERED_PACKS(OF_DEVICE_TYPE_OR_FILE_KIND " AND " NO_DRUM_GROUP_DEVICE " AND " SEARCHED("f0"));
const char KLoadAllPacks_HotswapQuery[] = FILTERED_PACKS(OF_DEVICE_TYPE);
const char KLoadAllPacks_InstrumentHotswapQuery[] = FILTERED_PACKS(OF_DEVICE_TYPE_OR_FILE_KIND);
const char KLoadAllPacks_InstrumentSearchHotswapQuery[] =
    FILTERED_PACKS(OF_DEVICE_TYPE_OR_FILE_KIND " AND " SEARCHED("f0"));
const char KLoadAllPacks_SearchAndFilterByFileTypeQuery[] = FILTERED_PACKS(OF_FILE_KIND " AND " SEARCHED("f0"));
const char KLoadAllPacks_SearchHotswapQuery[] = FILTERED_PACKS(OF_DEVICE_TYPE " AND " SEARCHED("f0"));
// Packs are found by their own text only. A library folder is also found through an item it holds,
// in which case the last branch adds it as an indirect match; the grouping merges it with its
// direct row if it has both.
const char KLoadAllPacks_SearchQuery[] = GROUPED_PACKS(
    PACK_ROW("1") AVAILABLE_PACKS " AND " SEARCHED("f")
    " UNION " PACK_ROW("1") UNAVAILABLE_PACKS " AND " SEARCHED("f")
    " UNION " PACK_ROW("1") LIBRARY_FOLDERS " AND " SEARCHED("f")
    " UNION " PACK_ROW("0") LIBRARY_FOLDERS_HOLDING(SEARCHED("f0")));
// Plays the same part for UpdateUnavailablePacks. Because it selects another file type than the
// available-packs statement, updating one list never loads, and so never removes, packs of the
// other.
const char KLoadAllUnavailablePacksQuery[] = PACK_ROW("1") UNAVAILABLE_PACKS;
// clang-format on

namespace {

constexpr TStatementDef kStatements[] = {
    {"KLoadAllAvailablePacksQuery", KLoadAllAvailablePacksQuery},
    {"KLoadAllPacksQuery", KLoadAllPacksQuery},
    {"KLoadAllPacksQuery_FilterByFileTypeQuery", KLoadAllPacksQuery_FilterByFileTypeQuery},
    {"KLoadAllPacks_ChainInInstrumentHotswapQuery", KLoadAllPacks_ChainInInstrumentHotswapQuery},
    {"KLoadAllPacks_ChainInInstrumentSearchHotswapQuery", KLoadAllPacks_ChainInInstrumentSearchHotswapQuery},
    {"KLoadAllPacks_HotswapQuery", KLoadAllPacks_HotswapQuery},
    {"KLoadAllPacks_InstrumentHotswapQuery", KLoadAllPacks_InstrumentHotswapQuery},
    {"KLoadAllPacks_InstrumentSearchHotswapQuery", KLoadAllPacks_InstrumentSearchHotswapQuery},
    {"KLoadAllPacks_SearchAndFilterByFileTypeQuery", KLoadAllPacks_SearchAndFilterByFileTypeQuery},
    {"KLoadAllPacks_SearchHotswapQuery", KLoadAllPacks_SearchHotswapQuery},
    {"KLoadAllPacks_SearchQuery", KLoadAllPacks_SearchQuery},
    {"KLoadAllUnavailablePacksQuery", KLoadAllUnavailablePacksQuery},
};

// Compares URLs by their text form, so two spellings of one address count as a change.
bool SameUrl(const TUrl &stored, const TUrl &listed) { return stored.ToString() == listed.ToString(); }

// Field by field, the file id included: a record the browser did not read from the library is new.
bool SamePack(const TPackRecord &stored, const TPackRecord &listed) {
    // The stored side comes from statements that set direct_match to 1, so the match flag of a
    // listed record takes part in the comparison too. One differing field is enough to have the
    // pack written again.
    return stored.mFileId == listed.mFileId && stored.mPackUniqueId == listed.mPackUniqueId &&
           stored.mName == listed.mName && stored.mSourceVendor == listed.mSourceVendor &&
           stored.mAnnotation == listed.mAnnotation && stored.mPackVersion == listed.mPackVersion &&
           stored.mFileType == listed.mFileType && stored.mDownloadSize == listed.mDownloadSize &&
           stored.mInstallationSize == listed.mInstallationSize && SameUrl(stored.mDownloadUrl, listed.mDownloadUrl) &&
           SameUrl(stored.mPageUrl, listed.mPageUrl) && stored.mIsDirectMatch == listed.mIsDirectMatch;
}

} // namespace

// Shifts before mixing in each unit, so order matters: "ab" gives (97 << 1) ^ 98 = 160 and "ba"
// gives (98 << 1) ^ 97 = 165. An empty name gives 0. Early units are shifted out of long names, so
// names with the same long ending can share a hash and equality has to tell them apart.
std::size_t TPackNameHash::operator()(const TString &name) const noexcept {
    std::size_t hash = 0;
    for (char16_t unit : name.View())
        hash = (hash << 1) ^ unit;
    return hash;
}

std::span<const TStatementDef> TPackLabelDbComponent::StatementDefinitions() { return kStatements; }

void TPackLabelDbComponent::RegisterStatements() { SRegisterStatements(*mDatabase, kStatements); }

std::vector<TPackRecord> TPackLabelDbComponent::LoadAllPacks(const std::string &text, const THotSwapFilter &filter) {
    return SQueryToPackVector(SBindLoadAllPacksQuery(*mDatabase, text, filter));
}

// Makes the stored packs selected by sql equal to the list. With A and B stored and B and C
// listed, C is added, B is rewritten only if a field differs, and A is removed. An empty list
// removes every pack that was loaded.
void TPackLabelDbComponent::UpdatePacks(const char *sql, const std::vector<TPackRecord> &packs) {
    zorvant::database::Transaction transaction = mDatabase->BeginTransaction(true);
    // Loaded inside the transaction and held in memory, so the writes below do not disturb the
    // lookups or the final loop.
    const TPackMap stored = SLoadPackMap(sql, *mDatabase);
    std::set<std::int32_t> kept;
    for (const TPackRecord &pack : packs) {
        const auto found = stored.find(pack.mName);
        // A newly added pack needs no entry in kept, since the removal loop only walks what was
        // stored before.
        if (found == stored.end()) {
            mDatabase->AddOrUpdatePack(pack);
            continue;
        }
        if (!SamePack(found->second, pack))
            mDatabase->AddOrUpdatePack(pack);
        // Marks the pack as kept whether or not it was rewritten; without this an unchanged pack
        // would be removed below.
        kept.insert(found->second.mFileId);
    }
    for (const auto &[name, pack] : stored)
        if (kept.count(pack.mFileId) == 0)
            mDatabase->RemoveFile(pack.mFileId);
    // Comes after the removals so that additions, updates and removals take effect together.
    SCommitTransaction(transaction);
}

void TPackLabelDbComponent::UpdateAvailablePacks(const std::vector<TPackRecord> &packs) {
    UpdatePacks(KLoadAllAvailablePacksQuery, packs);
}

void TPackLabelDbComponent::UpdateUnavailablePacks(const std::vector<TPackRecord> &packs) {
    UpdatePacks(KLoadAllUnavailablePacksQuery, packs);
}

// An empty filter passes no mask at all, which is different from a mask of 0.
TDbStatementRef SBindLoadAllPacksQuery(TFileDatabase &database, const std::string &text, const THotSwapFilter &filter) {
    if (filter.IsEmpty())
        return SBindPacksQuery(database, text, std::nullopt);
    switch (filter.mKind) {
    case THotSwapFilter::kDevice:
        return SBindPacksHotswapQuery(database, text, filter);
    case THotSwapFilter::kChainInRack:
        return SBindPacksInstrumentHotswapQuery(database, text, filter);
    case THotSwapFilter::kFileKind:
    case THotSwapFilter::kFileKindOther:
        return SBindPacksQuery(database, text, filter.mFileKindMask);
    // An unknown kind falls back to the unfiltered list, while the folder listing in
    // TMatchFilesDbComponent returns nothing for one.
    default:
        return SBindPacksQuery(database, text, std::nullopt);
    }
}

TDbStatementRef SBindPacksQuery(TFileDatabase &database, const std::string &text,
                                std::optional<std::int32_t> fileKindMask) {
    // Tests whether a mask is present, not its value: a mask of 0 goes on to the filtered
    // statements and matches nothing. The statements chosen here have no :filekind to bind.
    if (!fileKindMask)
        return SPatternStatement(database, text, KLoadAllPacks_SearchQuery, KLoadAllPacksQuery);
    // The search form comes first and the plain form second. The pattern is left to
    // SPatternStatement; only the remaining parameters are bound here.
    TDbStatementRef query = SPatternStatement(database, text, KLoadAllPacks_SearchAndFilterByFileTypeQuery,
                                              KLoadAllPacksQuery_FilterByFileTypeQuery);
    query->BindInt(":filekind", *fileKindMask);
    return query;
}

TDbStatementRef SBindPacksHotswapQuery(TFileDatabase &database, const std::string &text, const THotSwapFilter &filter) {
    const bool instrument = filter.mValue == THotSwapFilter::kInstrument;
    TDbStatementRef query =
        instrument ? SPatternStatement(database, text, KLoadAllPacks_InstrumentSearchHotswapQuery,
                                       KLoadAllPacks_InstrumentHotswapQuery)
                   : SPatternStatement(database, text, KLoadAllPacks_SearchHotswapQuery, KLoadAllPacks_HotswapQuery);
    query->BindInt(":devicetype", filter.mValue);
    // Only the two instrument statements contain :filekind; the general device statements test the
    // device type alone.
    if (instrument)
        query->BindInt(":filekind", filter.mFileKindMask);
    return query;
}

TDbStatementRef SBindPacksInstrumentHotswapQuery(TFileDatabase &database, const std::string &text,
                                                 const THotSwapFilter &filter) {
    TDbStatementRef query = SPatternStatement(database, text, KLoadAllPacks_ChainInInstrumentSearchHotswapQuery,
                                              KLoadAllPacks_ChainInInstrumentHotswapQuery);
    // Both chain statements contain both parameters, so unlike in SBindPacksHotswapQuery no case
    // needs to be told apart.
    query->BindInt(":devicetype", filter.mValue).BindInt(":filekind", filter.mFileKindMask);
    return query;
}

TPackMap SLoadPackMap(const char *sql, TFileDatabase &database) {
    TPackMap packs;
    // Passing the name and the moved record together works because std::move only casts: the map's
    // pair builds its key from the name before the record is moved into the value.
    for (TPackRecord &pack : SQueryToPackVector(SRegisteredStatement(database, sql)))
        packs.emplace(pack.mName, std::move(pack));
    return packs;
}
