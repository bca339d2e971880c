// The import/export interface: the user's colours and keywords that the host writes to files beside
// the content and reads in again, with their pending-export (32) and pending re-import (64) flags.
// Each operation forwards to the import/export component of the open database.

#include "shared/oxil-library/LFileSystem.h"

namespace {

TImportExportDbComponent *SImportExport(LFileSystem &fileSystem) {
    TFileDatabase *database = fileSystem.GetOpenDatabase();
    return database ? &database->GetImportExportComponent() : nullptr;
}

} // namespace

std::optional<TExportData> LFileSystem::GetFileExportData(std::int32_t fileId) {
    TImportExportDbComponent *component = SImportExport(*this);
    return component ? component->GetFileExportData(fileId) : std::nullopt;
}

void LFileSystem::SetAllColorsKeepingPendingExport(std::int32_t fileId, std::int32_t colors) {
    TImportExportDbComponent *component = SImportExport(*this);
    if (component != nullptr && fileId > 0)
        component->SetAllColors(fileId, colors, false);
}

void LFileSystem::SetKeywordMetadata(std::int32_t fileId, const std::set<TString> &keywords, bool fileKeywords) {
    TFileDatabase *database = GetOpenDatabase();
    if (database != nullptr && fileId > 0)
        database->GetMetadataComponent().SetKeywordMetadata(fileId, keywords, TReplaceAllKeywords{}, false,
                                                            fileKeywords);
}

void LFileSystem::ResetPendingExportFlag(const std::vector<std::int32_t> &fileIds) {
    if (TImportExportDbComponent *component = SImportExport(*this))
        component->ResetPendingExportFlag(fileIds);
}

void LFileSystem::ResetPendingReimportFlag(const std::vector<std::int32_t> &fileIds) {
    if (TImportExportDbComponent *component = SImportExport(*this))
        component->ResetPendingReimportFlag(fileIds);
}

std::vector<TExportData> LFileSystem::GetExportDataForFolder(std::int32_t parentId) {
    TImportExportDbComponent *component = SImportExport(*this);
    return component ? component->GetExportDataForFolder(parentId) : std::vector<TExportData>();
}

std::vector<TExportData> LFileSystem::GetExportDataForPlace(std::int32_t placeId) {
    TImportExportDbComponent *component = SImportExport(*this);
    return component ? component->GetExportDataForPlace(placeId) : std::vector<TExportData>();
}

std::vector<std::int32_t> LFileSystem::GetNonFolderChildrenWithColors(std::int32_t parentId) {
    TImportExportDbComponent *component = SImportExport(*this);
    return component ? component->GetNonFolderChildrenWithColors(parentId) : std::vector<std::int32_t>();
}

std::vector<std::int32_t> LFileSystem::DescendantFilesWithColors(std::int32_t placeId) {
    TImportExportDbComponent *component = SImportExport(*this);
    return component ? component->DescendantFilesWithColors(placeId) : std::vector<std::int32_t>();
}

std::vector<std::int32_t> LFileSystem::GetNonFolderChildrenWithUserKeywords(std::int32_t parentId) {
    TImportExportDbComponent *component = SImportExport(*this);
    return component ? component->GetNonFolderChildrenWithUserKeywords(parentId) : std::vector<std::int32_t>();
}

std::vector<std::int32_t> LFileSystem::GetUserKeywordAssignedItemsForPlace(std::int32_t placeId) {
    TImportExportDbComponent *component = SImportExport(*this);
    return component ? component->GetUserKeywordAssignedItemsForPlace(placeId) : std::vector<std::int32_t>();
}

std::vector<TExportData> LFileSystem::GetAllNonExportedItems() {
    TImportExportDbComponent *component = SImportExport(*this);
    return component ? component->GetAllNonExportedItems() : std::vector<TExportData>();
}

std::vector<std::int32_t> LFileSystem::GetAllFoldersNeedingReimport() {
    TImportExportDbComponent *component = SImportExport(*this);
    return component ? component->GetAllFoldersNeedingReimport() : std::vector<std::int32_t>();
}
