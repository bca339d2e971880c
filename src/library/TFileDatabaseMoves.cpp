// Moving, copying and deleting library entries. The operations keep the tree (parent_id), its
// closure (ancestors) and the places of the entries (place_id) consistent, take the metadata rows,
// feature values and device references along, and flag the folders and files whose user data must
// be re-imported or exported.

#include "library/FileRecordStatements.h"
#include "library/TFileDatabase.h"
#include "library/TImportExportDbComponent.h"
#include "shared/filesystem/path_utilities.h"

#include <vector>

namespace fs = zorvant::filesystem;

std::int32_t TFileDatabase::ResolveMoveTarget(std::int32_t fileId, const TLibraryLocation &target,
                                              std::int32_t &oldParentId, TString &newName, std::int32_t &newParentId) {
    if (target.mKind != KPathLocation)
        return 0;
    std::int32_t existingId = FindFolderIdByLocation(target);
    if (existingId > 0 && !target.mIsFolder)
        existingId = FindChildFileId(existingId, target.mLeaf);

    bool isRoot = false;
    oldParentId = GetParentId(fileId, isRoot);
    newParentId = 0;
    if (!IsFolder(fileId)) {
        newName = target.mLeaf;
        newParentId = FindOrCreateFolders(target, std::nullopt).mFileId;
    } else if (isRoot) {
        newName = target.mRoot;
    } else if (!target.mComponents.empty()) {
        newName = target.mComponents.back();
        TLibraryLocation parent = target;
        parent.mComponents.pop_back();
        newParentId = FindOrCreateFolders(parent, std::nullopt).mFileId;
    } else {
        // A folder below a root cannot become a root: there is no name for it. The empty name tells
        // the callers to leave the entry alone.
        newName = TString();
    }
    return existingId;
}

std::optional<std::int32_t> TFileDatabase::FindIdleMoveAnswer(std::int32_t fileId, const TLibraryLocation &target,
                                                              std::int32_t refusedAnswer) {
    // Decided before anything is written: a transaction level left without its commit would throw
    // away the work of a caller's transaction that this one joins.
    if (target.mKind != KPathLocation)
        return refusedAnswer;
    bool isRoot = false;
    GetParentId(fileId, isRoot);
    const bool isFolder = IsFolder(fileId);
    // A folder below a root cannot become a root: there is no name for it.
    if (isFolder && !isRoot && target.mComponents.empty())
        return refusedAnswer;
    std::int32_t existingId = FindFolderIdByLocation(target);
    if (existingId > 0 && !target.mIsFolder)
        existingId = FindChildFileId(existingId, target.mLeaf);
    if (existingId != fileId || fileId <= 0)
        return std::nullopt;
    const TString &newName = !isFolder ? target.mLeaf : isRoot ? target.mRoot : target.mComponents.back();
    // The entry is already where the target is; only a new spelling of its name is still a rename.
    const std::optional<TString> storedName = ReadFileName(fileId);
    if (storedName && *storedName == newName)
        return fileId;
    return std::nullopt;
}

std::int32_t TFileDatabase::MoveOrRenameFile(std::int32_t fileId, const TLibraryLocation &target) {
    if (const std::optional<std::int32_t> answer = FindIdleMoveAnswer(fileId, target, 0))
        return *answer;
    zorvant::database::Transaction transaction = BeginTransaction(true);
    std::int32_t oldParentId = 0;
    std::int32_t newParentId = 0;
    TString newName;
    const std::int32_t existingId = ResolveMoveTarget(fileId, target, oldParentId, newName, newParentId);
    if (newName.IsEmpty()) {
        // Nothing was written; the level ends without a mark on a caller's transaction.
        SCommitTransaction(transaction);
        return 0;
    }
    // The entry at the target is replaced, unless it is the moved entry itself.
    if (existingId > 0 && existingId != fileId)
        DeleteFileTree(existingId);

    const bool isFolder = IsFolder(fileId);
    if (!isFolder && oldParentId > 0)
        GetImportExportComponent().SetPendingReimportFlagForFolder(oldParentId);
    TDbStatementRef rename = SRegisteredStatement(*this, KUpdateFileNameStmt);
    rename->BindText(":newname", newName).BindInt(":fileid", fileId);
    rename->Execute();

    if (oldParentId != newParentId) {
        const std::int32_t oldPlaceId = GetPlaceIdOrThrow(fileId);
        TDbStatementRef reparent = SRegisteredStatement(*this, KUpdateFileParentIdStmt);
        reparent->BindInt(":newparentid", newParentId).BindInt(":fileid", fileId);
        reparent->Execute();
        SExecuteForFile(*this, KDeleteAncestorBottomRelationStmt, fileId);
        TDbStatementRef relation = SRegisteredStatement(*this, KInsertAncestorRelationStmt);
        relation->BindInt(":fileid", fileId).BindInt(":parentid", newParentId);
        relation->Execute();
        MovePlaceToAncestorPlace(oldPlaceId, fileId, GetPlaceIdOrThrow(fileId));
    }
    if (!isFolder && fileId > 0)
        GetImportExportComponent().SetPendingExportFlagForColoredFile(fileId);
    // The search row follows the new name.
    UpdateSubtype(fileId, fileId, newName);
    SCommitTransaction(transaction);
    return fileId;
}

std::int32_t TFileDatabase::MoveFileToPath(std::int32_t fileId, const fs::path &path) {
    const TLibraryLocation target = TLibraryLocation::FromPath(fs::native_form(path), SLibraryFileTypeOfPath(path));
    return MoveOrRenameFile(fileId, target);
}

std::int32_t TFileDatabase::RenameFile(std::int32_t sourceId, const TLibraryLocation &target, bool recursive) {
    // The source already is the entry at the target: there is nothing to copy.
    if (const std::optional<std::int32_t> answer = FindIdleMoveAnswer(sourceId, target, 0))
        return *answer;
    // Without a source there is nothing to copy, and nothing may be deleted or created for it.
    if (!ReadFileName(sourceId))
        return 0;
    zorvant::database::Transaction transaction = BeginTransaction(true);
    std::int32_t oldParentId = 0;
    std::int32_t newParentId = 0;
    TString newName;
    const std::int32_t existingId = ResolveMoveTarget(sourceId, target, oldParentId, newName, newParentId);
    if (newName.IsEmpty()) {
        SCommitTransaction(transaction);
        return 0;
    }
    // A new spelling of the source's own name copies it beside itself.
    if (existingId > 0 && existingId != sourceId)
        DeleteFileTree(existingId);
    const std::int32_t copyId = CopyFile(sourceId, newParentId, recursive);
    TDbStatementRef rename = SRegisteredStatement(*this, KUpdateFileNameStmt);
    rename->BindText(":newname", newName).BindInt(":fileid", copyId);
    rename->Execute();
    SCommitTransaction(transaction);
    return copyId;
}

std::int32_t TFileDatabase::CopyFileToPath(std::int32_t sourceId, const fs::path &path, bool recursive) {
    const TLibraryLocation target = TLibraryLocation::FromPath(fs::native_form(path), SLibraryFileTypeOfPath(path));
    return RenameFile(sourceId, target, recursive);
}

std::int32_t TFileDatabase::CopyFile(std::int32_t sourceId, std::int32_t newParentId, bool recursive) {
    // The children are listed before the copy exists, so a folder copied into itself does not
    // meet its own copy among them.
    std::vector<std::int32_t> children;
    if (recursive) {
        TDbStatementRef query = SRegisteredStatement(*this, KAllChildrenQuery);
        query->BindInt(":fileid", sourceId);
        while (query->Next()) {
            std::int32_t childId = 0;
            children.push_back(query->GetColumnInt(0, childId));
        }
    }

    TDbStatementRef copy = SRegisteredStatement(*this, KCopyFileIntoQuery);
    copy->BindInt(":newparentid", newParentId).BindInt(":fileid", sourceId);
    copy->Execute();
    // Without a source row nothing was inserted, and the last insert id belongs to another entry.
    if (GetConnection()->GetChanges() == 0)
        return 0;
    const std::int32_t copyId = static_cast<std::int32_t>(GetConnection()->GetLastInsertRowId());

    TDbStatementRef features = SRegisteredStatement(*this, KCopyFeValuesStmt);
    features->BindInt64(":newfileid", copyId).BindInt(":fileid", sourceId);
    features->Execute();
    if (GetConnection()->GetChanges() > 0)
        IncrementFeValuesUpdateCount();
    SExecuteForFile(*this, KUpdateHasFeaturesFlagForFileStmt, copyId);
    TDbStatementRef metadata = SRegisteredStatement(*this, KCopyMetadataRefIntoQuery);
    metadata->BindInt64(":newfileid", copyId).BindInt(":fileid", sourceId);
    metadata->Execute();
    if (newParentId > 0) {
        TDbStatementRef relation = SRegisteredStatement(*this, KInsertAncestorRelationStmt);
        relation->BindInt(":fileid", copyId).BindInt(":parentid", newParentId);
        relation->Execute();
    }
    UpdateFileDevices(copyId);
    for (const std::int32_t childId : children)
        CopyFile(childId, copyId, true);
    return copyId;
}

void TFileDatabase::DeleteFileTree(std::int32_t fileId) {
    // The subtree is found through ancestors, so its rows go last.
    TDbStatementRef search = SRegisteredStatement(*this, KDeleteSearchAggregationTreeStmt);
    search->BindInt(":ancestorid", fileId);
    search->Execute();
    SExecuteForFile(*this, KDeleteMetadataRefTreeStmt, fileId);
    SExecuteForFile(*this, KDeleteFeValuesTreeStmt, fileId);
    if (GetConnection()->GetChanges() > 0)
        IncrementFeValuesUpdateCount();
    SExecuteForFile(*this, KDeleteMetadataReferencesForFileId, fileId);
    SExecuteForFile(*this, KDeleteDescendantTreeStmt, fileId);
    SExecuteForFile(*this, KDeleteAncestorRelationsForNodeStmt, fileId);
    SExecuteForFile(*this, KDeleteAllFileDevicesForFileStmt, fileId);
}

void TFileDatabase::DeleteFileTreeInTransaction(std::int32_t fileId) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    DeleteFileTree(fileId);
    SCommitTransaction(transaction);
}

void TFileDatabase::DeleteDescendantTree(std::int32_t fileId) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    SExecuteForFile(*this, KDeleteMetadataRefTreeStmt, fileId);
    SExecuteForFile(*this, KDeleteMetadataReferencesForFileId, fileId);
    SExecuteForFile(*this, KDeleteDescendantTreeStmt, fileId);
    SExecuteForFile(*this, KDeleteAncestorRelationsForNodeStmt, fileId);
    SCommitTransaction(transaction);
}

void TFileDatabase::RemoveFile(std::int32_t fileId) {
    const bool isFolder = IsFolder(fileId);
    std::int32_t parentId = 0;
    if (!isFolder) {
        bool isRoot = false;
        parentId = GetParentId(fileId, isRoot);
    }
    zorvant::database::Transaction transaction = BeginTransaction(true);
    DeleteFileTree(fileId);
    if (!isFolder && parentId > 0)
        GetImportExportComponent().SetPendingReimportFlagForFolder(parentId);
    SCommitTransaction(transaction);
}
