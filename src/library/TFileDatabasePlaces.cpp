// Places: the library root folders the user or the host declared (places rows). Every entry names in
// place_id the nearest place at or above its parent; these operations keep that right when places are
// added, removed or moved, and keep the plug-ins place, the unavailable places and the virtual folders.

#include "diagnostics/log_line.h"
#include "library/FileRecordStatements.h"
#include "library/TFileDatabase.h"
#include "library/TPluginEntry.h"
#include "shared/base/TText.h"

#include <algorithm>
#include <iterator>

namespace fs = zorvant::filesystem;

namespace {

constexpr std::int32_t kPluginsFolderKind = 10;
// InsertLibraryFolder writes no places row for a folder of this kind.
constexpr std::int32_t kNotRegisteredFolderKind = -1;

// Gives the ids in the first set that are not in the second: {1, 2, 5} without {2, 7} is {1, 5}.
// The algorithm needs both inputs sorted, which std::set provides.
std::set<std::int32_t> SDifference(const std::set<std::int32_t> &from, const std::set<std::int32_t> &without) {
    std::set<std::int32_t> result;
    std::set_difference(from.begin(), from.end(), without.begin(), without.end(), std::inserter(result, result.end()));
    return result;
}

} // namespace

std::set<std::int32_t> TFileDatabase::LoadLibraryFolderIds() {
    TDbStatementRef query = SRegisteredStatement(*this, KSqlLoadLibraryFoldersFileIdStmt);
    std::set<std::int32_t> ids;
    while (query->Next()) {
        query->CheckColumnCount(1);
        std::int32_t id = 0;
        ids.insert(query->GetColumnInt(0, id));
    }
    return ids;
}

void TFileDatabase::InsertLibraryFolder(const TLibraryFolder &folder) {
    if (folder.mFolderKind == kNotRegisteredFolderKind)
        return;
    TDbStatementRef insert = SRegisteredStatement(*this, KInsertLibraryFolderStmt);
    insert->BindInt(":fileid", folder.mFileId).BindInt(":kind", folder.mFolderKind).BindText(":name", folder.mName);
    insert->Execute();
}

// Returns the existing plug-ins place, or makes a root entry and declares it as the place. An id
// of 0 or below from the root creation is returned as it is, and no place is stored.
std::int32_t TFileDatabase::EnsurePluginsLibraryFolder() {
    {
        TDbStatementRef query = SRegisteredStatement(*this, KGetPluginsPlaceIdQuery);
        const std::int32_t placeId = SNextRowInt(query, 0);
        if (placeId > 0)
            return placeId;
    }
    const std::int32_t rootId = FindOrCreateRoot(TLibraryLocation::FromPlugin(TPluginEntry()));
    if (rootId > 0)
        InsertLibraryFolder({rootId, kPluginsFolderKind, TString(u"Plugins")});
    return rootId;
}

// Changes only entries that lie under ancestorId and still name fromPlaceId, so entries that
// belong to a nearer place inside that subtree keep it.
void TFileDatabase::MovePlaceToAncestorPlace(std::int32_t fromPlaceId, std::int32_t ancestorId,
                                             std::int32_t toPlaceId) {
    TDbStatementRef update = SRegisteredStatement(*this, KUpdateFilesWithPlaceIdAndAncestorToPlaceIdStmt);
    update->BindInt(":toplaceid", toPlaceId).BindInt(":placeid", fromPlaceId).BindInt(":ancestorid", ancestorId);
    update->Execute();
}

void TFileDatabase::ReassignPlace(std::int32_t fromPlaceId, std::int32_t toPlaceId) {
    TDbStatementRef update = SRegisteredStatement(*this, KUpdateFilesWithPlaceIdToPlaceIdStmt);
    update->BindInt(":toplaceid", toPlaceId).BindInt(":placeid", fromPlaceId);
    update->Execute();
}

// The caller loads oldPlaceIds before it changes the places rows; the difference to the current
// rows shows what to update. With {3, 8} before and {3, 12} now, 8 was removed and 12 added. If 8
// lies in 3 and 12 in 8, the entries of 8 first go to 3, and those under 12 then go from 3 to 12.
void TFileDatabase::MoveFilesToPlace(const std::set<std::int32_t> &oldPlaceIds) {
    const std::set<std::int32_t> current = LoadLibraryFolderIds();
    // Removed places first: an added place then takes its entries from the place they went to.
    for (const std::int32_t removed : SDifference(oldPlaceIds, current)) {
        // A place's own entry names the place at or above its parent, so this yields the enclosing
        // place and not the removed one itself. Without an answer its entries are left unchanged.
        if (const std::optional<std::int32_t> outer = GetPlaceId(removed))
            ReassignPlace(removed, *outer);
    }
    for (const std::int32_t added : SDifference(current, oldPlaceIds)) {
        const std::optional<std::int32_t> outer = GetPlaceId(added);
        // An added place must already have its files row. The throw leaves earlier reassignments
        // to the caller's transaction, as none is begun here.
        if (!outer)
            throw TException(TText("Unknown File Id"));
        MovePlaceToAncestorPlace(*outer, added, added);
    }
}

// A path without a library entry is logged with the id found for it and otherwise ignored.
void TFileDatabase::StoreUnavailablePlace(const fs::path &folder) {
    const std::int32_t id = FindFileIdByLocation(TLibraryLocation::FromFolderPath(folder));
    zorvant::logging::openLine(zorvant::logging::kDebug, "database")
        << "DbGarbageCollect: Store unvailable place for path " << folder << " -> " << id;
    if (id <= 0)
        return;
    TDbStatementRef insert = SRegisteredStatement(*this, KInsertUnavailPlaceStmt);
    insert->BindInt(":fileid", id);
    insert->Execute();
}

void TFileDatabase::InsertVirtualFolder(const TVirtualFolderEntry &folder) {
    {
        TDbStatementRef insert = SRegisteredStatement(*this, KSqlInsertVFolderStmt);
        insert->BindInt(":groupid", folder.mGroupId).BindText(":name", folder.mName);
        insert->Execute();
    }
    // Kept in a variable before the loop, because each pattern insert changes the connection's
    // last insert id. A folder without patterns stores just its own row.
    const std::int64_t folderId = GetConnection()->GetLastInsertRowId();
    for (const TString &pattern : folder.mPatterns) {
        TDbStatementRef insert = SRegisteredStatement(*this, KSqlInsertVFolderPatternStmt);
        insert->BindInt64(":vfolderid", folderId).BindText(":name", pattern);
        insert->Execute();
    }
}
