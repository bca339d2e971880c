// The rescan queries of the rescan interface: what the library remembers of a folder's children or
// of one entry, entries with broken references, XMP side files and outdated subtrees, the batch
// operations with which a rescan drops or refreshes entries, and the search rows nothing refers to.

#include "library/TFileDatabase.h"
#include "shared/oxil-library/LFileSystem.h"

#include "shared/base/TException.h"

std::vector<TRescanFileData> LFileSystem::GetFilesInFolderForRescan(std::int32_t folderId) {
    if (folderId <= 0)
        return {};
    return OnOpenDatabase([&](TFileDatabase &database) { return database.GetFilesInFolderForRescan(folderId); });
}

TRescanFileData LFileSystem::GetFileDataForRescanning(const zorvant::filesystem::path &path) {
    const std::int32_t fileId = FindFileIdByPath(path);
    if (fileId <= 0)
        return {};
    return OnOpenDatabase([&](TFileDatabase &database) { return database.GetFileDataForRescanning(fileId); });
}

std::vector<std::int32_t> LFileSystem::FindFilesWithBrokenPatchRef() {
    return OnOpenDatabase([](TFileDatabase &database) { return database.FindFilesWithBrokenPatchRef(); });
}

void LFileSystem::DeleteDescendantTrees(const std::vector<std::int32_t> &fileIds) {
    OnOpenDatabase([&](TFileDatabase &database) { database.DeleteDescendantTrees(fileIds); });
}

void LFileSystem::RefreshDerivedFileData(const std::vector<std::int32_t> &fileIds) {
    OnOpenDatabase([&](TFileDatabase &database) { database.RefreshDerivedFileDataForIds(fileIds); });
}

std::vector<std::int32_t> LFileSystem::FindDescendantXmpFiles(std::int32_t rootId) {
    if (rootId <= 0)
        return {};
    return OnOpenDatabase([&](TFileDatabase &database) { return database.FindDescendantXmpFiles(rootId); });
}

void LFileSystem::PruneSearchAggregation() {
    OnOpenDatabase([](TFileDatabase &database) { database.CleanupUnusedSearchAggregation(); });
}

std::int32_t LFileSystem::GetPlaceId(std::int32_t fileId) {
    TFileDatabase *database = GetOpenDatabase();
    if (database == nullptr)
        return 0;
    try {
        return database->GetPlaceIdOrThrow(fileId);
    } catch (const TException &) {
        // An entry without a place, or none at all: the browser treats both as no place.
        return 0;
    }
}

bool LFileSystem::HasOutdatedFiles(std::int32_t fileId) {
    return OnOpenDatabase([&](TFileDatabase &database) { return database.HasOutdatedFiles(fileId); });
}
