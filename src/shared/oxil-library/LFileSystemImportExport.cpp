// The import/export interface: the user's colours and keywords that the host writes to files beside
// the content and reads in again, with their pending-export (32) and pending re-import (64) flags.
// Each operation forwards to the import/export component of the open database.

#include "library/TFileDatabase.h"
#include "library/TFileDbMetadata.h"
#include "library/TImportExportDbComponent.h"
#include "shared/oxil-library/LFileSystem.h"

// An empty optional also stands for the case that no database is open, so callers cannot tell the
// two apart.
std::optional<TExportData> LFileSystem::GetFileExportData(std::int32_t fileId) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetImportExportComponent().GetFileExportData(fileId); });
}

// Ids start at 1; for 0 or a negative id nothing is written and the caller is not told.
void LFileSystem::SetAllColorsKeepingPendingExport(std::int32_t fileId, std::int32_t colors) {
    if (fileId > 0)
        OnOpenDatabase(
            [&](TFileDatabase &database) { database.GetImportExportComponent().SetAllColors(fileId, colors, false); });
}

// Ids below 1 are ignored, as in SetAllColorsKeepingPendingExport.
void LFileSystem::SetKeywordMetadata(std::int32_t fileId, const std::set<TString> &keywords, bool fileKeywords) {
    if (fileId > 0)
        OnOpenDatabase([&](TFileDatabase &database) {
            // The TReplaceAllKeywords tag selects replacement, so callers pass the complete set of
            // keywords, not just the new ones.
            database.GetMetadataComponent().SetKeywordMetadata(fileId, keywords, TReplaceAllKeywords{}, false,
                                                               fileKeywords);
        });
}

// The ids go to the component as one list in a single call, so callers should gather them instead
// of calling once per file.
void LFileSystem::ResetPendingExportFlag(const std::vector<std::int32_t> &fileIds) {
    OnOpenDatabase(
        [&](TFileDatabase &database) { database.GetImportExportComponent().ResetPendingExportFlag(fileIds); });
}

// Concerns the re-import flag (64) alone; the export flag (32) has its own call above.
void LFileSystem::ResetPendingReimportFlag(const std::vector<std::int32_t> &fileIds) {
    OnOpenDatabase(
        [&](TFileDatabase &database) { database.GetImportExportComponent().ResetPendingReimportFlag(fileIds); });
}

// Takes the id of a parent folder, while GetExportDataForPlace takes the id of a place. Neither
// checks the id first, unlike the setters above.
std::vector<TExportData> LFileSystem::GetExportDataForFolder(std::int32_t parentId) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetImportExportComponent().GetExportDataForFolder(parentId); });
}

std::vector<TExportData> LFileSystem::GetExportDataForPlace(std::int32_t placeId) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetImportExportComponent().GetExportDataForPlace(placeId); });
}

// Yields bare ids; the export data of a single file comes from GetFileExportData.
std::vector<std::int32_t> LFileSystem::GetNonFolderChildrenWithColors(std::int32_t parentId) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetImportExportComponent().GetNonFolderChildrenWithColors(parentId);
    });
}

// Starts from a place and asks for descendants, where the call above asks for the direct children
// of one parent.
std::vector<std::int32_t> LFileSystem::DescendantFilesWithColors(std::int32_t placeId) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetImportExportComponent().DescendantFilesWithColors(placeId);
    });
}

// The keyword counterpart of GetNonFolderChildrenWithColors, again for one parent.
std::vector<std::int32_t> LFileSystem::GetNonFolderChildrenWithUserKeywords(std::int32_t parentId) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetImportExportComponent().GetNonFolderChildrenWithUserKeywords(parentId);
    });
}

// The keyword counterpart of DescendantFilesWithColors, taking a place id.
std::vector<std::int32_t> LFileSystem::GetUserKeywordAssignedItemsForPlace(std::int32_t placeId) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetImportExportComponent().GetUserKeywordAssignedItemsForPlace(placeId);
    });
}

// Needs no id because it asks across the whole library, and it returns full export data where the
// queries above return ids.
std::vector<TExportData> LFileSystem::GetAllNonExportedItems() {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetImportExportComponent().GetAllNonExportedItems(); });
}

// Returns folder ids, not the files inside them.
std::vector<std::int32_t> LFileSystem::GetAllFoldersNeedingReimport() {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetImportExportComponent().GetAllFoldersNeedingReimport(); });
}
