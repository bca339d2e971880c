/*
 * Mirrors one file operation on disk in the library database and reports it to observers. The
 * constructor records the source's id, folder flag and root state; the later calls choose by that
 * id between changing the existing entry and adding the new path. A removal reports the recorded
 * state, because its row is gone by then, while moves and copies look up the state of the result.
 * The scope must therefore be made before the operation and its methods called after it.
 */
#include "shared/oxil-library/TFileSystemChangeScope.h"

#include "library/TFileDatabase.h"
#include "library/TLibraryLocation.h"
#include "shared/oxil-library/FolderProperties.h"
#include "shared/oxil-library/LFileSystem.h"

namespace fs = zorvant::filesystem;

namespace {

// The database types the folders it adds itself with this layer's folder typing. Every caller of
// those database moves goes through a change scope, so this object file is linked wherever they run.
const TFolderFileTypeFunction sPreviousFolderFileType = SSetFolderFileTypeFunction(&SFolderFileType);

// Gives null both for a scope made without a front end and for one whose front end has since been
// destroyed, so callers need a single check.
LFileSystem *SFrontEnd(const TWeakPtr<TFileSystem> &fileSystem) {
    return dynamic_cast<LFileSystem *>(fileSystem.Get());
}

} // namespace

TFileSystemChangeScope::TFileSystemChangeScope(TFileDatabase *database, const fs::path &path, TFileSystem *fileSystem)
    : mDatabase(database), mFileSystem(fileSystem), mPath(path.native()) {
    // On an early return the id stays 0 and both flags false. Later calls read that as a source
    // not in the library.
    if (path.empty() || !mDatabase)
        return;
    mFileId = mDatabase->FindFileIdByPath(path);
    if (mFileId <= 0)
        return;
    mIsFolder = mDatabase->IsFolder(mFileId);
    if (LFileSystem *frontEnd = SFrontEnd(mFileSystem))
        mUnderRoot = frontEnd->CountRootAncestors(mFileId) != 0;
}

TFileSystemChangeScope::~TFileSystemChangeScope() = default;

void TFileSystemChangeScope::RemoveFile() {
    if (mFileId <= 0)
        return;
    // No null check is needed: an id above 0 can only have come from mDatabase.
    mDatabase->RemoveFile(mFileId);
    if (LFileSystem *frontEnd = SFrontEnd(mFileSystem))
        frontEnd->NotifyObservers(mFileId, TString(mPath), mIsFolder, mUnderRoot);
}

std::int32_t TFileSystemChangeScope::MoveTo(const fs::path &newPath) {
    // A move within the library keeps the entry and so what is stored under its id. A source from
    // outside has no entry to move, and its target is added instead.
    const std::int32_t resultId = mFileId > 0 ? mDatabase->MoveFileToPath(mFileId, newPath) : AddToLibrary(newPath);
    NotifyChanged(resultId, newPath);
    return resultId;
}

std::int32_t TFileSystemChangeScope::CopyTo(const fs::path &newPath, bool recursive) {
    std::int32_t resultId = 0;
    if (mFileId > 0) {
        const TLibraryLocation target = TLibraryLocation::FromPath(newPath, SLibraryFileTypeOfPath(newPath));
        resultId = mDatabase->RenameFile(mFileId, target, recursive);
    } else {
        resultId = AddToLibrary(newPath);
    }
    NotifyChanged(resultId, newPath);
    return resultId;
}

std::int32_t TFileSystemChangeScope::AddToLibrary(const fs::path &newPath) {
    // The one path on which the database can be null, since it is reached only with no source id.
    // The 0 returned still goes on to NotifyChanged.
    if (!mDatabase)
        return 0;
    const TLibraryLocation location = TLibraryLocation::FromPath(newPath, SLibraryFileTypeOfPath(newPath));
    TFileDatabase::TFileNameResourceIdentityStrategy strategy(mDatabase.Get());
    return mDatabase->AddOrUpdateResource(location, std::nullopt, strategy);
}

void TFileSystemChangeScope::NotifyChanged(std::int32_t resultId, const fs::path &newPath) {
    LFileSystem *frontEnd = SFrontEnd(mFileSystem);
    if (frontEnd == nullptr)
        return;
    // When the database call gave no id, the new path may still have an entry, so it is looked up.
    // The notice goes out even if that finds nothing.
    const std::int32_t fileId = resultId > 0 ? resultId : frontEnd->FindFileIdByPath(newPath);
    // The root state is counted anew for the result, since a move can carry an entry into or out
    // of a root. The flag set in the constructor describes the old place.
    frontEnd->GetNotifications()->NotifyChange(fileId, 0, frontEnd->CountRootAncestors(fileId) != 0);
}
