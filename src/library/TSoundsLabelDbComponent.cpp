/*
 * Answers two questions for the browser: which tag folders have sounds to show, and which presets
 * one of them holds. Each query exists in a plain and a searching form built from the same macro,
 * and the pattern decides which one is prepared. FindTagFolders binds and reads its own statement,
 * while FindFilesForTagFolder reads the rows of the one that SBindSoundsFilesForTagFolderQuery has
 * bound.
 */
#include "library/TSoundsLabelDbComponent.h"

#include "library/FileDataReaders.h"
#include "library/LabelQueries.h"
#include "library/LabelStatementBlocks.h"
#include "library/TFileDatabase.h"

// clang-format off
#define SEARCHED(x) ZRV_SQL_SEARCH_MATCH(x, ":pattern")
// A visible sound of :devicetype, not a drum kit, whose place is a library root or lies below one.
#define SOUND(x)                                                                                                       \
    ZRV_SQL_VISIBLE(x) " AND " x ".device_type = :devicetype"                                                          \
    " AND " x ".device_id <> " ZRV_SQL_DRUM_KIT_DEVICE_ID
// The name of the direct parent p decides, not that of a folder further up: for the pattern name
// Bass, a preset in Sub/Bass is listed and one in Bass/Sub is not. The text ends inside its WHERE
// clause, so a caller can add a condition with AND.
#define FILES_FOR_TAG_FOLDER                                                                                           \
    "SELECT " ZRV_SQL_FILE_ROW_DIRECT " FROM files AS f"                                                               \
    " JOIN files AS p ON (p.file_id = f.parent_id)"                                                                    \
    " JOIN " ZRV_SQL_PLACES_UNDER_ROOTS(ZRV_SQL_LIBRARY_ROOTS) " AS validp ON (validp.file_id = f.place_id)"           \
    " WHERE " SOUND("f")                                                                                               \
    " AND p.name IN " ZRV_SQL_VFOLDER_PATTERN_NAMES_OF(":groupid", ":vfoldername")
// The virtual folders of :groupid with a library folder, named as one of their patterns, that holds a
// sound (that passes the test).
#define TAG_FOLDERS(test)                                                                                              \
    "SELECT vf.name FROM vfolders AS vf WHERE vf.group_id = :groupid AND EXISTS (SELECT 1"                             \
    " FROM vfolder_patterns AS vfm JOIN files AS f ON (f.name = vfm.name) JOIN files AS f0 ON (f.file_id = f0.parent_id)" \
    " WHERE vfm.vfolder_id = vf.vfolder_id AND " ZRV_SQL_FOLDER("f") " AND " SOUND("f0")                               \
    " AND f0.place_id IN " ZRV_SQL_PLACES_UNDER_ROOTS(ZRV_SQL_LIBRARY_ROOTS) test ")"

const char KFindSoundsFilesForTagFolder[] = FILES_FOR_TAG_FOLDER;
const char KFindSoundsFilesForTagFolder_FilterSearchQuery[] = FILES_FOR_TAG_FOLDER " AND " SEARCHED("f");
const char KFindSoundsTagFoldersQuery[] = TAG_FOLDERS("");
// The test lands inside the EXISTS and looks at the sound f0, not at the folder f: a tag folder
// stays when at least one of its sounds matches, whatever its own name is.
const char KFindSoundsTagFolders_FilterSearchQuery[] = TAG_FOLDERS(" AND " SEARCHED("f0"));
// clang-format on

namespace {

// StatementDefinitions and RegisterStatements both read this table, so a new statement needs an
// entry here to appear in either.
constexpr TStatementDef kStatements[] = {
    {"KFindSoundsFilesForTagFolder", KFindSoundsFilesForTagFolder},
    {"KFindSoundsFilesForTagFolder_FilterSearchQuery", KFindSoundsFilesForTagFolder_FilterSearchQuery},
    {"KFindSoundsTagFoldersQuery", KFindSoundsTagFoldersQuery},
    {"KFindSoundsTagFolders_FilterSearchQuery", KFindSoundsTagFolders_FilterSearchQuery},
};

// Sounds are instrument presets in the virtual folders of the sounds group.
constexpr std::int32_t kSoundsGroup = 1;

} // namespace

std::span<const TStatementDef> TSoundsLabelDbComponent::StatementDefinitions() { return kStatements; }

void TSoundsLabelDbComponent::RegisterStatements() { SRegisterStatements(*mDatabase, kStatements); }

std::vector<TString> TSoundsLabelDbComponent::FindTagFolders(const std::string &pattern, const THotSwapFilter &filter) {
    // All three conditions must hold to give up before any query runs. An empty filter passes, and
    // so does one of kind kFileKindOther with any value.
    if (!filter.IsEmpty() && filter.mValue != THotSwapFilter::kInstrument &&
        filter.mKind != THotSwapFilter::kFileKindOther)
        return {};
    TDbStatementRef query =
        SPatternStatement(*mDatabase, pattern, KFindSoundsTagFolders_FilterSearchQuery, KFindSoundsTagFoldersQuery);
    // The filter only decides whether to ask; its value does not reach the SQL, which gets
    // kInstrument in either case.
    query->BindInt(":devicetype", THotSwapFilter::kInstrument).BindInt(":groupid", kSoundsGroup);
    return SQueryToNameVector(query);
}

std::vector<TFileData> TSoundsLabelDbComponent::FindFilesForTagFolder(const TString &tagFolder,
                                                                      const std::string &pattern) {
    return SQueryToFileDataVector(SBindSoundsFilesForTagFolderQuery(*mDatabase, tagFolder, pattern));
}

TDbStatementRef SBindSoundsFilesForTagFolderQuery(TFileDatabase &database, const TString &tagFolder,
                                                  const std::string &pattern) {
    TDbStatementRef query = SPatternStatement(database, pattern, KFindSoundsFilesForTagFolder_FilterSearchQuery,
                                              KFindSoundsFilesForTagFolder);
    // Both texts use these three parameters, so no branch is needed here; the condition on
    // :pattern is what the searching text adds.
    query->BindInt(":devicetype", THotSwapFilter::kInstrument)
        .BindInt(":groupid", kSoundsGroup)
        .BindText(":vfoldername", tagFolder);
    return query;
}
