// IFileSystemUpdate of the library front end. Each disk operation mirrors itself in the library
// through a change scope that tells nobody, and then notifies the observers itself, once: the removal
// notice is taken before the file leaves its place and sent afterwards.

#include "library/TFileDatabase.h"
#include "shared/oxil-library/LFileSystem.h"

#include "library/TImportExportDbComponent.h"
#include "library/TSoundAnalysisDbComponent.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"
#include "shared/filesystem/operations.h"
#include "shared/oxil-library/LibraryPaths.h"
#include "shared/oxil-library/TFileSystemChangeScope.h"
#include "shared/oxil-library/TMetadataReaderRegistry.h"
#include "streams/FileUtilities.h"

#include <optional>

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

namespace {

// Uses the error code form, so a path that is missing or cannot be read answers false instead of
// throwing. False therefore does not mean that a plain file is there.
bool SIsFolderOnDisk(const fs::path &path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !error && status.type == fs::file_type::directory;
}

// 0 when the read fails.
std::int64_t SSizeOnDisk(const fs::path &path) {
    std::error_code error;
    const std::uint64_t size = fs::file_size(path, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

// Whole seconds, the unit in which AddOrUpdateFile compares with the stored time; a part of a
// second is cut off. 0 when the read fails.
std::int64_t SSecondsOnDisk(const fs::path &path) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    return error ? 0 : time / fs::kTicksPerSecond;
}

} // namespace

// Gathers everything an observer is told about a path, from the library and from the disk as they
// are at this moment. A move or delete must call it first: afterwards the id, the folder flag and
// the place below a root could no longer be found out.
LFileSystem::TFileSystemChangeNotice LFileSystem::MakeChangeNotice(const fs::path &path) {
    TFileSystemChangeNotice notice;
    notice.mFileId = FindFileIdByPath(path);
    notice.mPath = path.native();
    notice.mIsFolder = SIsFolderOnDisk(path);
    // One root ancestor is enough; an item without any counts as outside the library's roots.
    notice.mBelowRoots = CountRootAncestors(notice.mFileId) != 0;
    return notice;
}

// Uses only the values saved in the notice and looks nothing up again, so it still works once the
// file is gone.
void LFileSystem::SendChangeNotice(const TFileSystemChangeNotice &notice) {
    NotifyObservers(notice.mFileId, TString(notice.mPath), notice.mIsFolder, notice.mBelowRoots);
}

// Looks the id up afresh, so the library must already hold the path. MoveFile and CopyFile
// therefore call it after their change scope has recorded the target.
void LFileSystem::NotifyAdded(const fs::path &path) {
    const std::int32_t fileId = FindFileIdByPath(path);
    mNotifications->NotifyChange(fileId, 0, CountRootAncestors(fileId) != 0);
}

void LFileSystem::ApplyMetadataChanges(std::int32_t fileId, const ol::MetadataChanges &changes) {
    TFileDatabase *database = GetOpenDatabase();
    if (database == nullptr)
        return;
    // The database returns the changes that took effect. When that set is empty, the stored
    // metadata already matched and observers hear nothing.
    if (!database->ApplyMetadataChanges(fileId, changes).empty())
        NotifyMetadataChanged(fileId);
}

// Adds a child under a parent or updates the one with that name, and returns its id. The given
// changes are laid over the stored metadata, so keys they do not mention keep their values. The
// unnamed parameter is ignored.
std::int32_t LFileSystem::AddOrUpdateChild(std::int32_t parentId, const TString &name,
                                           const ol::MetadataChanges &changes, std::int64_t size,
                                           std::int32_t modificationTime, std::int32_t, std::int32_t fileTypeIndex,
                                           std::optional<std::int32_t> flags) {
    TFileDatabase *database = GetOpenDatabase();
    if (database == nullptr)
        return 0;
    const std::int32_t before = database->FindChildFileId(parentId, name);
    const ol::Metadata updated = ol::applyMetadataChanges(ReadMetadata(before).value_or(ol::Metadata()), changes);
    zorvant::database::Transaction transaction = database->BeginTransaction(true);
    // Looked up again inside the transaction: the child may have been added or removed since the
    // first lookup, and InsertFile must be given the row that exists now.
    const std::int32_t existing = database->FindChildFileId(parentId, name);
    const std::int32_t id = database->InsertFile(
        existing, parentId, name, static_cast<std::uint32_t>(modificationTime), static_cast<std::uint64_t>(size),
        static_cast<std::int32_t>(AFileTypes::GetTypeId(fileTypeIndex)), flags, updated);
    SCommitTransaction(transaction);
    // Only a new row is announced. If the child had id 12 before and InsertFile returns 12, it was
    // an update and no notice goes out. Standing after the commit, the notice speaks of stored
    // data.
    if (id != before)
        mNotifications->NotifyChange(id, 0, CountRootAncestors(id) != 0);
    return id;
}

// Takes one of two ways. A path with a stored record is merged and rewritten only if something
// differs; any other path is inserted and announced as added. It returns the file's id, or 0 for
// an empty path, a path that is not a library path or a missing database.
std::int32_t LFileSystem::AddOrUpdateFile(const fs::path &path, const ol::MetadataChanges &changes) {
    if (path.empty() || !SIsLibraryPath(path))
        return 0;
    TFileDatabase *database = GetOpenDatabase();
    if (database == nullptr)
        return 0;
    const std::optional<TStoredFileRecord> record = database->ReadFileRecordByPath(path);
    if (record && !record->mPath.empty()) {
        const ol::Metadata old = record->mMetadata.value_or(ol::Metadata());
        const ol::Metadata updated = ol::applyMetadataChanges(old, changes);
        // The difference between merged and old metadata, not the requested changes, decides what
        // follows: setting a key to the value it already has leaves this empty.
        const ol::MetadataChanges effective = ol::diffMetadata(updated, old);
        const std::int64_t size = SSizeOnDisk(path);
        const std::int64_t seconds = SSecondsOnDisk(path);
        const bool diskChanged = seconds != record->mModTime || size != record->mSize;
        // Either reason is enough to write the row, but only changed metadata is announced below.
        // A file that merely grew from 100 to 120 bytes is updated without a notice.
        if (!effective.empty() || diskChanged) {
            const TFileSystemItem item{record->mPath, static_cast<std::int32_t>(seconds), size,
                                       AFileTypes::FileTypeFromTypeId(static_cast<std::uint32_t>(record->mFileType))};
            database->UpdateFileFromMetadata(record->mFileId, item, updated);
        }
        if (!effective.empty())
            NotifyMetadataChanged(record->mFileId);
        return record->mFileId;
    }
    std::int32_t id = database->AddOrUpdateFile(path, ol::applyMetadataChanges(ol::Metadata(), changes));
    // When the insert yields no usable id, the path is looked up, so that the notice and the
    // caller get the id of a row that may exist all the same.
    if (id < 1)
        id = FindFileIdByPath(path);
    mNotifications->NotifyChange(id, 0, CountRootAncestors(id) != 0);
    return id;
}

void LFileSystem::UpdateAsyncA(const fs::path &path, const ol::MetadataChanges &changes) {
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister())
        fileRegister->AddOrUpdateFile(path, changes);
    else
        AddOrUpdateFile(path, changes);
}

// Passes the path straight to the database, without an id lookup here, and sends no notice to
// observers.
void LFileSystem::UpdateCloudManagerData(const fs::path &path, const TString &editSource, std::int32_t editDate,
                                         const TString &songId, const TString &hashId, bool syncFlag,
                                         const std::vector<TCloudReference> &references) {
    OnOpenDatabase([&](TFileDatabase &database) {
        database.UpdateCloudManagerData(path, editSource, editDate, songId, hashId, syncFlag, references);
    });
}

void LFileSystem::UpdateCloudManagerDataAsync(const fs::path &path, const TString &editSource, std::int32_t editDate,
                                              const TString &songId, const TString &hashId, bool syncFlag,
                                              const std::vector<TCloudReference> &references) {
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister())
        fileRegister->UpdateCloudManagerData(path, editSource, editDate, songId, hashId, syncFlag, references);
    else
        UpdateCloudManagerData(path, editSource, editDate, songId, hashId, syncFlag, references);
}

void LFileSystem::SetFeatureValues(const fs::path &path, const ol::FloatVector &values) {
    const std::int32_t id = FindFileIdByPath(path);
    // Values for a file the library does not hold are dropped; the file is not added for their
    // sake.
    if (id > 0)
        OnOpenDatabase(
            [&](TFileDatabase &database) { database.GetSoundAnalysisComponent().SetFeatureValues(id, values); });
}

std::int32_t LFileSystem::FindOrAddFile(const fs::path &path) {
    if (GetOpenDatabase() == nullptr)
        return 0;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // The disk is asked before the library, so a file that is still stored but gone from disk
    // answers 0 and not its old id.
    if (error || status.type == fs::file_type::not_found || status.type == fs::file_type::none)
        return 0;
    const std::int32_t id = FindFileIdByPath(path);
    return id > 0 ? id : AddOrUpdateFile(path, ol::MetadataChanges());
}

void LFileSystem::AddOrUpdateFileNoThrow(const fs::path &path, const ol::MetadataChanges &changes) {
    try {
        // Only TException is held back; exceptions of other types still reach the caller.
        GetUpdateInterface2()->AddOrUpdateFile(path, changes);
    } catch (const TException &) {
        // A file that cannot be stored stays out of the library; the caller goes on.
    }
}

void LFileSystem::ReadMetadataForFile(const fs::path &path) {
    if (path.empty())
        return;
    try {
        // The reader runs first, as an argument, so its TException lands in the handler below; a
        // failure to store is already caught inside AddOrUpdateFileNoThrow.
        AddOrUpdateFileNoThrow(path, SReadMetadataForFile(path));
    } catch (const TException &) {
        // A reader that fails leaves the file as the library has it.
    }
}

void LFileSystem::ReadMetadataForFileAsync(const fs::path &path,
                                           const std::function<void(const fs::path &)> &completion) {
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister()) {
        // The register takes over the completion as well, so it must not also be called here.
        fileRegister->ReadMetadataForFile(path, completion);
        return;
    }
    GetUpdateInterface2()->ReadMetadataForFile(path);
    // Without a register the completion runs on the caller's thread before this returns, even
    // after a failed read, whose TException ReadMetadataForFile keeps to itself. An empty function
    // is skipped because calling one would throw.
    if (completion)
        completion(path);
}

// Takes the entry out of the library and leaves the disk alone, so the folder flag in the notice
// can still be read afterwards.
void LFileSystem::RemoveFile(const fs::path &path) {
    OnOpenDatabase([&](TFileDatabase &database) {
        const std::int32_t id = FindFileIdByPath(path);
        if (id > 0)
            database.RemoveFile(id);
    });
    // Taken after the removal: the id is 0 and the file counts as outside the roots.
    SendChangeNotice(MakeChangeNotice(path));
}

void LFileSystem::TouchFile(const fs::path &path, std::int64_t size) {
    STouchFile(path, size);
    // Must follow the change on disk, because the update reads size and time from there. No
    // metadata changes are passed, so a stored file is rewritten only if one of those two differs.
    GetUpdateInterface2()->AddOrUpdateFile(path, ol::MetadataChanges());
}

// The order matters: notice and id are taken while the source is in place, then the disk is
// changed, then the library, and observers are told last. If the disk step throws, neither MoveTo
// nor a notice follows. Without a database the file is still moved.
fs::path LFileSystem::MoveFile(const fs::path &source, const fs::path &target) {
    if (source.compare(target) == 0)
        return target;
    const TFileSystemChangeNotice notice = MakeChangeNotice(source);
    const std::int32_t id = FindFileIdByPath(source);
    std::optional<TFileSystemChangeScope> scope;
    OnOpenDatabase([&](TFileDatabase &database) { scope.emplace(&database, source); });

    std::error_code error;
    const fs::file_status status = fs::status(source, error);
    if (!error && status.type == fs::file_type::directory)
        MoveFolderOnDisk(source, target);
    else if (error || status.type == fs::file_type::not_found || status.type == fs::file_type::none)
        throw TException(NTexts::NFileSystem::sErrorCantMoveFile, SPathToString(source));
    else
        MoveFileOnDisk(source, id, target);

    if (scope)
        scope->MoveTo(target);
    // The removal goes out before the addition, so observers drop the old place before they see
    // the new one.
    SendChangeNotice(notice);
    NotifyAdded(target);
    return target;
}

fs::path LFileSystem::CopyFile(const fs::path &source, const fs::path &target, bool recursive, bool withCompanion) {
    std::error_code error;
    // Asks the disk whether both paths lead to the same file, where MoveFile compares only the
    // paths. Copying a file onto itself is thus skipped even if the two are spelled differently.
    if (fs::equivalent(source, target, error))
        return target;
    std::optional<TFileSystemChangeScope> scope;
    OnOpenDatabase([&](TFileDatabase &database) { scope.emplace(&database, source); });
    const bool sourceIsFolder = SIsFolderOnDisk(source);
    CopyOnDisk(source, target, recursive, withCompanion);
    // A recursive request for a single file is recorded as a plain copy, since there are no
    // children to take along.
    if (scope)
        scope->CopyTo(target, recursive && sourceIsFolder);
    NotifyAdded(target);
    return target;
}

void LFileSystem::DeleteFile(const fs::path &path, bool toTrash, bool clearReadOnly) {
    const TFileSystemChangeNotice notice = MakeChangeNotice(path);
    if (TFileDatabase *database = GetOpenDatabase()) {
        const std::int32_t id = FindFileIdByPath(path);
        // The disk comes first: if this throws, the library keeps its entry for a file that may
        // still exist, and no removal is announced. The id was looked up before, while the path
        // was still in place.
        DeleteOnDisk(path, toTrash, clearReadOnly);
        if (id > 0)
            database->RemoveFile(id);
    } else {
        DeleteOnDisk(path, toTrash, clearReadOnly);
    }
    SendChangeNotice(notice);
}

TInterfacePair<IDatabaseTransaction> LFileSystem::BeginTransaction() {
    TPtr<IDatabaseTransaction> transaction;
    std::shared_ptr<zorvant::database::Database> shared =
        OnOpenDatabase([](TFileDatabase &database) { return database.GetDatabase(); });
    // Without a database the caller gets a transaction that does nothing, so it need not handle
    // that case itself. Both halves of the returned pair point to the same object.
    transaction = shared ? ADatabaseTransaction::Create(*shared) : ANoopDatabaseTransaction::Create();
    return {transaction.Get(), transaction.Get()};
}

void LFileSystem::MarkFilesForVirtualFolderReconsideration(std::int32_t rootId) {
    OnOpenDatabase([&](TFileDatabase &database) { database.MarkFilesForVirtualFolderReconsideration(rootId); });
}

void LFileSystem::ResetVirtualFolderReconsiderationFlag(std::int32_t fileId) {
    OnOpenDatabase([&](TFileDatabase &database) { database.ResetVirtualFolderReconsiderationFlag(fileId); });
}

// A file without user data gives a default value with an empty path, which
// StoreFileMetadataChanges ignores, so the result can be handed back unchecked.
TFileMetadataChanges LFileSystem::GetFileMetadataChanges(const fs::path &path) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetUserData(path).value_or(TFileMetadataChanges()); });
}

// Writes colours, use count and metadata of one file in a single transaction, so they are stored
// together or not at all. Colours and count replace the stored values, and the colours are marked
// for export. A path the library does not hold is ignored and not added.
void LFileSystem::StoreFileMetadataChanges(const TFileMetadataChanges &changes) {
    TFileDatabase *database = GetOpenDatabase();
    if (changes.mPath.empty() || database == nullptr)
        return;
    const std::int32_t id = database->FindFileIdByPath(changes.mPath);
    if (id < 1)
        return;
    zorvant::database::Transaction transaction = database->BeginTransaction(true);
    database->GetImportExportComponent().SetAllColors(id, changes.mColors, true);
    database->SetUseCount(id, changes.mUseCount);
    if (!changes.mChanges.empty())
        ApplyMetadataChanges(id, changes.mChanges);
    SCommitTransaction(transaction);
}

void LFileSystem::StoreFileMetadataChangesAsync(const TFileMetadataChanges &changes) {
    if (changes.mPath.empty())
        return;
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister())
        fileRegister->StoreFileMetadataChanges(changes);
    else
        StoreFileMetadataChanges(changes);
}
