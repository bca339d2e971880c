// The library folders: replacing the set of places (with the levels that count the places above
// each), the roots over them, the places that are unavailable for now, the virtual folders, and the
// small tree edits the front end makes by path.

#include "library/FileRecordStatements.h"
#include "library/LibraryMaintenanceStatements.h"
#include "library/TFileDatabase.h"

namespace fs = zorvant::filesystem;

// Replaces the whole set of places in one transaction, and returns the roots as read back from the
// database, not the folders passed in.
std::vector<TLibraryFolder> TFileDatabase::SetLibraryFolders(const std::vector<TLibraryFolder> &folders) {
    // Has to be read before the table is emptied, since MoveFilesToPlace needs the former places
    // at the end.
    const std::set<std::int32_t> oldPlaceIds = LoadLibraryFolderIds();
    zorvant::database::Transaction transaction = BeginTransaction(true);
    SRegisteredStatement(*this, KDeleteAllFromLibraryFoldersStmt)->Execute();
    for (const TLibraryFolder &folder : folders) {
        // An id below 1 names no entry, so such a folder is left out of the new set.
        if (folder.mFileId < 1)
            continue;
        MarkUnusedFilesAsOutdated(folder.mFileId);
        ResetUnusedFilesMarkForTree(folder.mFileId);
        InsertLibraryFolder(folder);
    }
    // Runs before the levels are computed, so that this folder is counted as well.
    EnsurePluginsLibraryFolder();
    // A place's level depends on the other places, so it can only be computed once all of them are
    // in.
    SRegisteredStatement(*this, KUpdateLibraryFoldersLevelStmt)->Execute();
    MoveFilesToPlace(oldPlaceIds);
    SCommitTransaction(transaction);
    return LoadLibraryRoots();
}

std::vector<TLibraryFolder> TFileDatabase::LoadLibraryRoots() {
    TDbStatementRef query = SRegisteredStatement(*this, KLoadLibraryRootsStmt);
    std::vector<TLibraryFolder> roots;
    while (query->Next()) {
        query->CheckColumnCount(3);
        TLibraryFolder root;
        query->GetColumnInt(0, root.mFileId);
        query->GetColumnInt(1, root.mFolderKind);
        query->GetColumnText(2, root.mName);
        // Rows without a usable file id are left out.
        if (root.mFileId >= 1)
            roots.push_back(std::move(root));
    }
    return roots;
}

// Replaces the former list as a whole; an empty vector just clears it.
void TFileDatabase::SetUnavailablePlaces(const std::vector<fs::path> &folders) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    SRegisteredStatement(*this, KDeleteAllFromUnavailPlaceStmt)->Execute();
    for (const fs::path &folder : folders)
        StoreUnavailablePlace(folder);
    SCommitTransaction(transaction);
}

// Deletes the virtual folders and their patterns, then stores the given ones. The tables end up
// empty only when the vector is empty.
void TFileDatabase::ClearVirtualFolders(const std::vector<TVirtualFolderEntry> &folders) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    SRegisteredStatement(*this, KSqlDeleteAllVFoldersStmt)->Execute();
    SRegisteredStatement(*this, KSqlDeleteAllVFolderPatternsStmt)->Execute();
    for (const TVirtualFolderEntry &folder : folders)
        InsertVirtualFolder(folder);
    SCommitTransaction(transaction);
}

// Ids below 1, as the lookups return for a missing entry, are ignored, so a lookup's result can be
// passed in directly.
void TFileDatabase::SetModDate(std::int32_t fileId, std::int64_t modTime) {
    if (fileId < 1)
        return;
    TDbStatementRef update = SRegisteredStatement(*this, KSetModDateStmt);
    update->BindInt(":fileid", fileId).BindInt64(":moddate", modTime);
    update->Execute();
}

void TFileDatabase::MoveFileByPath(const fs::path &oldPath, const fs::path &newPath) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    const TLibraryLocation location = TLibraryLocation::FromFolderPath(oldPath);
    // Finds the folder first and then the leaf below it, if the path has one, as FindFileIdByPath
    // does.
    std::int32_t fileId = FindFolderIdByLocation(location);
    if (fileId >= 1 && !location.mLeaf.IsEmpty())
        fileId = FindChildFileId(fileId, location.mLeaf);
    // When the old path is not in the library, nothing is changed and the transaction commits
    // empty.
    if (fileId >= 1) {
        ResetUnusedFilesMarkForTree(fileId);
        MoveFileToPath(fileId, newPath);
    }
    SCommitTransaction(transaction);
}
