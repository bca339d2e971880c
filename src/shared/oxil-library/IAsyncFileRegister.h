#pragma once
// The asynchronous file register: an embedding application's hook that takes over slow library
// updates and carries them out elsewhere, when and on which thread it chooses. The front end links it
// weakly and hands it an update, with the arguments of the synchronous operation, instead of running
// the update itself; what the register returns is the operation's result. While none is linked every
// update runs synchronously. Nothing in this program installs one.
//
// The operations in slot order.

#include "library/TCloudReference.h"
#include "library/TFileData.h"
#include "library/TFileMetadataChanges.h"
#include "library/TKeywordRenames.h"
#include "library/TUserKeywordsByFile.h"
#include "library/metadata_changes.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class IAsyncFileRegister {
public:
    // The first slot. This program never calls it and gives it no meaning; it keeps the operations
    // below in their slots, and a register need not implement it.
    virtual void UnusedFirstSlot() {}
    // Reads the file's metadata with its type's reader and stores it; then the completion, when set,
    // is called with the path.
    virtual void ReadMetadataForFile(const zorvant::filesystem::path &path,
                                     const std::function<void(const zorvant::filesystem::path &)> &completion) = 0;
    virtual void AddOrUpdateFile(const zorvant::filesystem::path &path,
                                 const zorvant::oxil_library::MetadataChanges &changes) = 0;
    virtual void UpdateCloudManagerData(const zorvant::filesystem::path &path, const TString &editSource,
                                        std::int32_t editDate, const TString &songId, const TString &hashId,
                                        bool syncFlag, const std::vector<TCloudReference> &references) = 0;
    virtual void SetColor(std::int32_t fileId, std::int32_t colorIndex, bool set) = 0;
    virtual void SetAllColors(std::int32_t fileId, std::int32_t colors) = 0;
    // The user keywords of every file of the list: the new paths replace the old ones.
    virtual void SetFileKeywords(const std::vector<std::int32_t> &fileIds, const std::vector<TString> &newPaths,
                                 const std::vector<TString> &oldPaths) = 0;
    virtual TUserKeywordsByFile SetPendingExportForKeywordFiles(std::int32_t keywordId) = 0;
    virtual TKeywordRenames ApplyKeywordChanges(std::int32_t keywordId, const TString &oldPath,
                                                const TString &newName) = 0;
    // Told after a file was deleted or moved away on disk; the id is 0 for a deletion.
    virtual void FileRemoved(const zorvant::filesystem::path &path, std::int32_t fileId) = 0;
    virtual std::int32_t IncrementUseCount(std::int32_t fileId) = 0;
    virtual void SetUseCount(std::int32_t fileId, std::int32_t count) = 0;
    virtual void StoreFileMetadataChanges(const TFileMetadataChanges &changes) = 0;
    virtual void UpdateAvailablePacks(const std::vector<TPackRecord> &packs) = 0;
    virtual void UpdateUnavailablePacks(const std::vector<TPackRecord> &packs) = 0;
    virtual void ResetDeviceFolderVisibilityFlags(const std::vector<std::string> &deviceIds, std::int32_t visibility,
                                                  std::optional<std::int32_t> productId) = 0;

protected:
    ~IAsyncFileRegister() = default;
};
