/*
 * Finds the ids of the user folders to show, for all targets or for one hot-swap target. Each
 * target query starts from the places of kind 2 and looks through the ancestors table for a
 * suitable file at any depth below. FetchUserFolders handles the cases without a restriction
 * itself and leaves the rest to SBindFetchUserFoldersQuery, whose tests run in a fixed order from
 * chain to plain device.
 */
#include "library/TFetchUserFolderDbComponent.h"

#include "library/FileDataReaders.h"
#include "library/FileRecordStatements.h"
#include "library/LabelQueries.h"
#include "library/LabelStatementBlocks.h"
#include "library/LibraryDeviceNames.h"
#include "library/TFileDatabase.h"

// clang-format off
#define USER_FOLDERS "SELECT p.file_id FROM places p WHERE p.folder_kind = 2"
// Some file below the user folder p (that passes the test on f).
#define HOLDS(a, f, test)                                                                                              \
    "EXISTS (SELECT 1 FROM ancestors " a " INNER JOIN files " f " ON (" f ".file_id = " a ".file_id)"                  \
    " WHERE " a ".ancestor_id = p.file_id AND " test ")"
// Takes the alias as a string literal, so the same test can be written for f, f1 or f2.
#define OF_THE_DEVICE_TYPE(f) f ".file_id IN " ZRV_SQL_FILES_WITH_VALUE("device-type", ":devicetype")
// With a mask of 0 this holds for no file.
#define OF_THE_KINDS(f) f ".file_kind & :filekind <> 0"

// Has no test of content, so an empty user folder is listed too.
const char KFetchAllUserFolders[] = "SELECT p.file_id   FROM places p  WHERE p.folder_kind = 2";
const char KFetchUserFolderByDeviceQuery[] =
    USER_FOLDERS " AND p.file_id IN (SELECT a.ancestor_id FROM files f"
    " INNER JOIN ancestors a ON (f.file_id = a.file_id)"
    " INNER JOIN metadata m ON (f.file_id = m.file_id)"
    " INNER JOIN metadata_values mv ON (m.value_id = mv.id)"
    " WHERE m.key = metadatakeyid('device-type') AND mv.value = :devicetype)";
// A chain in a drum pad takes no drum kit.
const char KFetchUserFolderForChainQuery[] =
    USER_FOLDERS " AND " HOLDS("a", "f",
        "((" OF_THE_DEVICE_TYPE("f")
        " AND f.file_id NOT IN " ZRV_SQL_FILES_WITH_VALUE("type", ZRV_SQL_DRUM_KIT_NAME) ")"
        " OR " OF_THE_KINDS("f") ")");
// Two separate EXISTS parts: a folder qualifies through an instrument or through a file of the
// wanted kinds, and one of them is enough.
const char KFetchUserFolderForInstrumentQuery[] =
    USER_FOLDERS " AND (" HOLDS("a1", "f1", OF_THE_DEVICE_TYPE("f1"))
    " OR " HOLDS("a2", "f2", OF_THE_KINDS("f2")) ")";
const char KFetchUserFoldersForFileTypeQuery[] = USER_FOLDERS " AND " HOLDS("a", "f", OF_THE_KINDS("f"));
// clang-format on

namespace {

constexpr TStatementDef kStatements[] = {
    {"KFetchAllUserFolders", KFetchAllUserFolders},
    {"KFetchUserFolderByDeviceQuery", KFetchUserFolderByDeviceQuery},
    {"KFetchUserFolderForChainQuery", KFetchUserFolderForChainQuery},
    {"KFetchUserFolderForInstrumentQuery", KFetchUserFolderForInstrumentQuery},
    {"KFetchUserFoldersForFileTypeQuery", KFetchUserFoldersForFileTypeQuery},
};

// Folders are what the user folders are made of, never what a target takes.
constexpr std::int32_t kFolderKinds = 0x300;

} // namespace

TFetchUserFolderDbComponent::TFetchUserFolderDbComponent(TFileDatabase *database) : mDatabase(database) {}

std::span<const TStatementDef> TFetchUserFolderDbComponent::StatementDefinitions() { return kStatements; }

void TFetchUserFolderDbComponent::RegisterStatements() { SRegisterStatements(*mDatabase, kStatements); }

std::vector<std::int32_t> TFetchUserFolderDbComponent::FetchUserFolders(const THotSwapFilter &filter) {
    // These two cases must stop here: the binder takes whatever it does not recognise for a device
    // and would search for its category.
    if (filter.IsEmpty() || filter.mKind == THotSwapFilter::kFileKindOther)
        return SQueryToIdVector(SRegisteredStatement(*mDatabase, KFetchAllUserFolders));
    return SQueryToIdVector(SBindFetchUserFoldersQuery(*mDatabase, filter));
}

TDbStatementRef SBindFetchUserFoldersQuery(TFileDatabase &database, const THotSwapFilter &filter) {
    // A mask of 0x305 becomes 0x005. With the folder bits left in, a mere subfolder would make its
    // user folder qualify.
    const std::int32_t mask = filter.mFileKindMask & ~kFolderKinds;
    // Comes before the instrument test because a chain may carry the instrument value as well; it
    // would then get the query that does not exclude drum kits.
    if (filter.mKind == THotSwapFilter::kChainInRack) {
        TDbStatementRef query = SRegisteredStatement(database, KFetchUserFolderForChainQuery);
        query->BindText(":devicetype", SDeviceCategoryName(filter.mValue)).BindInt(":filekind", mask);
        return query;
    }
    if (filter.mValue == THotSwapFilter::kInstrument) {
        TDbStatementRef query = SRegisteredStatement(database, KFetchUserFolderForInstrumentQuery);
        query->BindText(":devicetype", SInstrumentCategoryName()).BindInt(":filekind", mask);
        return query;
    }
    // Matches by kind alone, so no device type is bound.
    if (filter.mKind == THotSwapFilter::kFileKind) {
        TDbStatementRef query = SRegisteredStatement(database, KFetchUserFoldersForFileTypeQuery);
        query->BindInt(":filekind", mask);
        return query;
    }
    // What remains is matched by device type alone; the statement has no :filekind, so the mask
    // goes unused.
    TDbStatementRef query = SRegisteredStatement(database, KFetchUserFolderByDeviceQuery);
    query->BindText(":devicetype", SDeviceCategoryName(filter.mValue));
    return query;
}
