// The tree of library entries: resolving a location to its file id level by level, creating the
// missing root and folders on the way, inserting or updating one entry with its ancestor rows, and
// the single-row reads the other record operations build on.

#include "library/FileRecordStatements.h"
#include "library/TFileDatabase.h"
#include "shared/base/TText.h"
#include "shared/database/FileTypeCategories.h"

namespace fs = zorvant::filesystem;

namespace {

constexpr std::int32_t kNewEntryFlags = 3;
constexpr std::int32_t kOutdatedFlag = 128;
constexpr std::int32_t kVisibilityFlags = 3;

std::int32_t SFileKind(std::int32_t fileTypeCode) {
    return static_cast<std::int32_t>(AFileTypes::GetCategoryFlags(static_cast<std::uint32_t>(fileTypeCode)));
}

} // namespace

std::int32_t TFileDatabase::TFileNameResourceIdentityStrategy::FindResourceId(const TLibraryLocation &location) {
    return mDatabase->FindFileIdByLocation(location);
}

bool TFileDatabase::FindRootFileId(const TLibraryLocation &location, std::int32_t &fileId) {
    TDbStatementRef query = SRegisteredStatement(*this, KFindRootQuery);
    query->BindText(":name", location.mRoot);
    if (!query->Next())
        return false;
    query->CheckColumnCount(1);
    query->GetColumnInt(0, fileId);
    return true;
}

std::int32_t TFileDatabase::FindChildFileId(std::int32_t parentId, const TString &name) {
    TDbStatementRef query = SRegisteredStatement(*this, KFindChildFileQuery);
    query->BindInt(":parentid", parentId).BindText(":name", name);
    return SNextRowInt(query, 0);
}

std::int32_t TFileDatabase::FindFolderIdByLocation(const TLibraryLocation &location) {
    std::int32_t id = 0;
    if (!FindRootFileId(location, id) || id <= 0)
        return 0;
    for (const TString &component : location.mComponents) {
        id = FindChildFileId(id, component);
        if (id <= 0)
            return 0;
    }
    return id;
}

std::int32_t TFileDatabase::FindFileIdByLocation(const TLibraryLocation &location) {
    std::int32_t id = FindFolderIdByLocation(location);
    if (id > 0 && !location.mIsFolder)
        id = FindChildFileId(id, location.mLeaf);
    return id;
}

std::int32_t TFileDatabase::FindFileIdByPath(const fs::path &path) {
    const TLibraryLocation location = TLibraryLocation::FromPath(path, 0);
    // A location without root (an empty path) names no entry.
    if (location.mRoot.IsEmpty())
        return 0;
    // By the leaf rather than the folder flag: a root that is no folder here (a network root not
    // mounted) has no leaf and names the root entry.
    std::int32_t id = FindFolderIdByLocation(location);
    if (id > 0 && !location.mLeaf.IsEmpty())
        id = FindChildFileId(id, location.mLeaf);
    return id;
}

std::int32_t TFileDatabase::FindOrCreateRoot(const TLibraryLocation &location) {
    std::int32_t id = 0;
    if (FindRootFileId(location, id))
        return id;
    return InsertFile(0, 0, location.mRoot, 0, 0, static_cast<std::int32_t>(KFolderTypeId), kNewEntryFlags);
}

TFileDatabase::TFindOrCreateFoldersResult TFileDatabase::FindOrCreateFolders(const TLibraryLocation &location) {
    TFindOrCreateFoldersResult result{FindOrCreateRoot(location), false};
    const std::int32_t keywordCode = static_cast<std::int32_t>(KKeywordTypeId);
    const std::int32_t folderCode = static_cast<std::int32_t>(KFolderTypeId);
    const bool keyword = location.mFileType == keywordCode;
    const std::int32_t lastCode = keyword || location.mIsFolder ? location.mFileType : folderCode;
    const std::int32_t levelCode = keyword ? keywordCode : folderCode;

    const std::size_t count = location.mComponents.size();
    for (std::size_t index = 0; index < count; ++index) {
        const TString &component = location.mComponents[index];
        const std::int32_t parentId = result.mFileId;
        std::int32_t child = FindChildFileId(parentId, component);
        if (child <= 0) {
            const bool last = index + 1 == count;
            // Only the deepest level is the location's own folder, with its time and type.
            child = InsertFile(0, parentId, component, last ? static_cast<std::uint32_t>(location.mModTime) : 0, 0,
                               last ? lastCode : levelCode, GetFileFlags(parentId));
            result.mCreated = true;
        }
        result.mFileId = child;
    }
    return result;
}

std::int32_t TFileDatabase::InsertFile(std::int32_t existingId, std::int32_t parentId, const TString &name,
                                       std::uint32_t modTime, std::uint64_t size, std::int32_t fileTypeCode,
                                       std::optional<std::int32_t> flags) {
    std::int32_t id = existingId;
    if (existingId > 0) {
        UpdateFile(existingId, fileTypeCode, modTime, size, flags, -1, 0, 0, TString(), 0);
    } else {
        const std::int32_t value = flags.value_or(kNewEntryFlags) & ~kOutdatedFlag;
        TDbStatementRef insert = SRegisteredStatement(*this, KInsertFileStmt);
        insert->BindInt(":parentid", parentId)
            .BindInt(":filetype", fileTypeCode)
            .BindInt(":filekind", SFileKind(fileTypeCode))
            .BindInt(":moddate", static_cast<std::int32_t>(modTime))
            .BindInt64(":filesize", static_cast<std::int64_t>(size))
            .BindText(":name", name)
            .BindInt(":flags", value)
            .BindInt(":scannerversion", 0)
            .BindInt(":devicetype", 0)
            .BindInt(":device_arch", 0)
            .BindText(":deviceid", TString())
            .BindInt(":subtype", 0);
        insert->Execute();
        id = static_cast<std::int32_t>(GetConnection()->GetLastInsertRowId());
        if (parentId > 0) {
            TDbStatementRef relation = SRegisteredStatement(*this, KInsertAncestorRelationStmt);
            relation->BindInt(":fileid", id).BindInt(":parentid", parentId);
            relation->Execute();
        }
    }
    UpdateFileDevices(id);
    return id;
}

void TFileDatabase::UpdateFile(std::int32_t fileId, std::int32_t fileTypeCode, std::uint32_t modTime,
                               std::uint64_t size, std::optional<std::int32_t> flags, std::int32_t scannerVersion,
                               std::int32_t deviceType, std::int32_t deviceVendorBits, const TString &deviceId,
                               std::int32_t subtype) {
    TDbStatementRef update =
        SRegisteredStatement(*this, scannerVersion < 0 ? KUpdateFileWithoutScannerVersionStmt : KUpdateFileStmt);
    if (scannerVersion >= 0)
        update->BindInt(":scannerversion", scannerVersion);
    update->BindInt(":filetype", fileTypeCode)
        .BindInt(":filekind", SFileKind(fileTypeCode))
        .BindInt(":moddate", static_cast<std::int32_t>(modTime))
        .BindInt64(":filesize", static_cast<std::int64_t>(size))
        .BindInt(":fileid", fileId)
        .BindInt(":devicetype", deviceType)
        .BindInt(":device_arch", deviceVendorBits)
        .BindText(":deviceid", deviceId)
        .BindInt(":subtype", subtype);
    update->Execute();
    if (!flags)
        return;
    // Only the entry's own visibility bits change here; hiding a whole subtree is the visibility
    // operations' job.
    TDbStatementRef visibility = SRegisteredStatement(*this, KSetVisibilityFlagsForFileStmt);
    visibility->BindInt(":vizflags", kVisibilityFlags)
        .BindInt(":newvizflags", *flags & kVisibilityFlags)
        .BindInt(":fileid", fileId);
    visibility->Execute();
}

std::int32_t TFileDatabase::GetFileFlags(std::int32_t fileId) {
    TDbStatementRef query = SRegisteredStatement(*this, KFileFlagsStmt);
    query->BindInt(":fileid", fileId);
    return SNextRowInt(query, 0);
}

bool TFileDatabase::IsFolder(std::int32_t fileId) {
    TDbStatementRef query = SRegisteredStatement(*this, KIsFileAFolderQuery);
    query->BindInt(":fileid", fileId);
    return query->Next();
}

std::int32_t TFileDatabase::GetParentId(std::int32_t fileId, bool &noParent) {
    TDbStatementRef query = SRegisteredStatement(*this, KGetParentIdQuery);
    query->BindInt(":fileid", fileId);
    if (!query->Next())
        return 0;
    query->CheckColumnCount(1);
    std::int32_t parentId = 0;
    query->GetColumnInt(0, parentId);
    noParent = parentId == 0;
    return parentId;
}

std::optional<std::int32_t> TFileDatabase::GetPlaceId(std::int32_t fileId) {
    TDbStatementRef query = SRegisteredStatement(*this, KGetPlaceIdQuery);
    query->BindInt(":fileid", fileId);
    if (!query->Next())
        return std::nullopt;
    query->CheckColumnCount(1);
    std::int32_t placeId = 0;
    query->GetColumnInt(0, placeId);
    return placeId;
}

std::int32_t TFileDatabase::GetPlaceIdOrThrow(std::int32_t fileId) {
    const std::optional<std::int32_t> placeId = GetPlaceId(fileId);
    if (!placeId)
        throw TException(TText("Unknown File Id"));
    return *placeId;
}

void TFileDatabase::MovePlaceToAncestorPlace(std::int32_t fromPlaceId, std::int32_t ancestorId,
                                             std::int32_t toPlaceId) {
    TDbStatementRef update = SRegisteredStatement(*this, KUpdateFilesWithPlaceIdAndAncestorToPlaceIdStmt);
    update->BindInt(":toplaceid", toPlaceId).BindInt(":placeid", fromPlaceId).BindInt(":ancestorid", ancestorId);
    update->Execute();
}

void TFileDatabase::UpdateFileDevices(std::int32_t fileId) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    for (const char *sql : {KDeleteAllFileDevicesForFileStmt, KCopyDeviceIdsFromMetadataIntoDevicesForFileIdStmt,
                            KCopyFileDeviceReferencesFromMetadataIntoFileDevicesForFileIdStmt}) {
        TDbStatementRef statement = SRegisteredStatement(*this, sql);
        statement->BindInt(":fileid", fileId);
        statement->Execute();
    }
    SCommitTransaction(transaction);
}

void TFileDatabase::IncrementFeValuesUpdateCount() {
    TDbStatementRef statement = SRegisteredStatement(*this, KIncrementFeValuesUpdateCount);
    statement->Execute();
}

std::int32_t TFileDatabase::AddOrUpdateResource(const TLibraryLocation &location, IResourceIdentityStrategy &strategy) {
    // A location without root (an empty or unusable path) has no place in the tree.
    if (location.mRoot.IsEmpty())
        return 0;
    zorvant::database::Transaction transaction = BeginTransaction(true);
    std::int32_t id = 0;
    if (location.mIsFolder) {
        id = FindOrCreateFolders(location).mFileId;
        UpdateFileDevices(id);
    } else {
        const std::int32_t existingId = strategy.FindResourceId(location);
        const std::int32_t folderId = FindOrCreateFolders(location).mFileId;
        id = InsertFile(existingId, folderId, location.mLeaf, static_cast<std::uint32_t>(location.mModTime),
                        static_cast<std::uint64_t>(location.mSize), location.mFileType, GetFileFlags(folderId));
    }
    SCommitTransaction(transaction);
    return id;
}
