#pragma once
// The interfaces that the library front end (LFileSystem) implements beside its main operations
// and hands out as counted pairs. The plug-in interface (library/IFileSystemPlugins.h) is the one
// the scanner works through; of the others this program uses only what is declared here. The
// host's browser, rescans and exports use the rest of them.

#include "library/TFileDatabase.h"
#include "library/float_vector.h"
#include "library/metadata_changes.h"
#include "shared/base/TInterfacePair.h"
#include "shared/base/TString.h"
#include "shared/database/ADatabaseTransaction.h"
#include "shared/filesystem/path.h"
#include "shared/oxil-library/FolderProperties.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace NFileSystemLibrary {

class ILibrary {
    // The host's browser queries the library through this interface.
protected:
    ~ILibrary() = default;
};

} // namespace NFileSystemLibrary

class IFolderProperties {
public:
    // What the metadata reader of the folder's type reads from the folder; empty without a reader.
    virtual zorvant::oxil_library::MetadataChanges
    ReadFolderMetadataChanges(const zorvant::filesystem::path &folder) = 0;
    // The properties in the folder's info file, read by the installed parser; false (out untouched)
    // without one or when the file cannot be read.
    virtual bool ReadFolderProperties(const zorvant::filesystem::path &folder, TFolderProperties &out) = 0;
    // The folder's properties as the metadata the library stores for the folder, with the folder's
    // file type. Needs no database.
    virtual zorvant::oxil_library::MetadataChanges FolderInfoToMetadataChanges(const zorvant::filesystem::path &folder,
                                                                               const TFolderProperties &properties) = 0;

protected:
    ~IFolderProperties() = default;
};

class IFileSystemImportExport {
    // The host's browser exports and re-imports user edits through this interface.
protected:
    ~IFileSystemImportExport() = default;
};

// The host's browser rescans the library and collects unused entries through this interface. Ids of 0
// and below ask nothing where a folder or root is expected.
class IFileSystemRescan {
public:
    // What the library remembers of the folder's children, to hold against the disk.
    virtual std::vector<TRescanFileData> GetFilesInFolderForRescan(std::int32_t folderId) = 0;
    // The empty record (file id 0) for a path that is not in the library.
    virtual TRescanFileData GetFileDataForRescanning(const zorvant::filesystem::path &path) = 0;
    virtual std::vector<std::int32_t> FindFilesWithBrokenPatchRef() = 0;
    // One transaction for all of them.
    virtual void DeleteDescendantTrees(const std::vector<std::int32_t> &fileIds) = 0;
    // The search rows and device references of the entries again from their stored data, in one
    // transaction.
    virtual void RefreshDerivedFileData(const std::vector<std::int32_t> &fileIds) = 0;
    virtual std::vector<std::int32_t> FindDescendantXmpFiles(std::int32_t rootId) = 0;
    virtual void CleanupInheritedBuiltinContent() = 0;
    virtual void MarkUnusedFiles() = 0;
    // One sweep of at most 1000 entries; true while it deleted something. The sweep that deletes
    // nothing brings the planner's statistics up to date.
    virtual bool DeleteUnusedFilesBatch() = 0;
    // All zeros without a database.
    virtual TDbStatisticCounts LoadStatisticCounts() = 0;
    // Drops the search rows no entry refers to.
    virtual void PruneSearchAggregation() = 0;
    // 0 for an entry without a place and for an id that names nothing.
    virtual std::int32_t GetPlaceId(std::int32_t fileId) = 0;
    // The entry or one anywhere below it is outdated (flag 128).
    virtual bool HasOutdatedFiles(std::int32_t fileId) = 0;

protected:
    ~IFileSystemRescan() = default;
};

// How the rest of the host changes library files: stores what a metadata reader produced, adds files
// and folders, copies, moves and deletes them on disk and in the library together (a file's
// sound-data companion goes with it), touches files, stores feature values and opens transactions
// for callers that batch their own changes. Without a usable database an operation answers its empty
// result; the disk operations still run. An "Async" operation hands its arguments to the asynchronous
// file register when one is linked, else runs its synchronous form.
class IFileSystemUpdate {
public:
    // Observers hear of the metadata change when it altered the stored metadata.
    virtual void ApplyMetadataChanges(std::int32_t fileId, const zorvant::oxil_library::MetadataChanges &changes) = 0;
    // The entry of that name below the parent, inserted or updated; the unused argument is passed on by
    // callers and not looked at.
    virtual std::int32_t AddOrUpdateChild(std::int32_t parentId, const TString &name,
                                          const zorvant::oxil_library::MetadataChanges &changes, std::int64_t size,
                                          std::int32_t modificationTime, std::int32_t unused,
                                          std::int32_t fileTypeIndex, std::optional<std::int32_t> flags) = 0;
    // 0 for an empty path and for one the library does not keep.
    virtual std::int32_t AddOrUpdateFile(const zorvant::filesystem::path &path,
                                         const zorvant::oxil_library::MetadataChanges &changes) = 0;
    // The asynchronous form of AddOrUpdateFile; the document layer stores a saved document's metadata
    // through it.
    virtual void UpdateAsyncA(const zorvant::filesystem::path &path,
                              const zorvant::oxil_library::MetadataChanges &changes) = 0;
    virtual void UpdateCloudManagerData(const zorvant::filesystem::path &path, const TString &editSource,
                                        std::int32_t editDate, const TString &songId, const TString &hashId,
                                        bool syncFlag, const std::vector<TCloudReference> &references) = 0;
    virtual void UpdateCloudManagerDataAsync(const zorvant::filesystem::path &path, const TString &editSource,
                                             std::int32_t editDate, const TString &songId, const TString &hashId,
                                             bool syncFlag, const std::vector<TCloudReference> &references) = 0;
    // Nothing for a path that is not in the library.
    virtual void SetFeatureValues(const zorvant::filesystem::path &path,
                                  const zorvant::oxil_library::FloatVector &values) = 0;
    // 0 for a path that does not exist on disk.
    virtual std::int32_t FindOrAddFile(const zorvant::filesystem::path &path) = 0;
    // Neither of these two throws TException.
    virtual void AddOrUpdateFileNoThrow(const zorvant::filesystem::path &path,
                                        const zorvant::oxil_library::MetadataChanges &changes) = 0;
    virtual void ReadMetadataForFile(const zorvant::filesystem::path &path) = 0;
    virtual void ReadMetadataForFileAsync(const zorvant::filesystem::path &path,
                                          const std::function<void(const zorvant::filesystem::path &)> &completion) = 0;
    // The library entry only; the file on disk stays.
    virtual void RemoveFile(const zorvant::filesystem::path &path) = 0;
    virtual void TouchFile(const zorvant::filesystem::path &path, std::int64_t size) = 0;
    // The resulting path (the target). A failure on disk throws TException and leaves the library
    // entry as it was.
    virtual zorvant::filesystem::path MoveFile(const zorvant::filesystem::path &source,
                                               const zorvant::filesystem::path &target) = 0;
    virtual zorvant::filesystem::path CopyFile(const zorvant::filesystem::path &source,
                                               const zorvant::filesystem::path &target, bool recursive,
                                               bool withCompanion) = 0;
    virtual void DeleteFile(const zorvant::filesystem::path &path, bool toTrash, bool clearReadOnly) = 0;
    // Exclusive on the open database; without one a transaction whose commit does nothing.
    virtual TInterfacePair<IDatabaseTransaction> BeginTransaction() = 0;
    virtual void MarkFilesForVirtualFolderReconsideration(std::int32_t rootId) = 0;
    virtual void ResetVirtualFolderReconsiderationFlag(std::int32_t fileId) = 0;
    virtual TFileMetadataChanges GetFileMetadataChanges(const zorvant::filesystem::path &path) = 0;
    virtual void StoreFileMetadataChanges(const TFileMetadataChanges &changes) = 0;
    virtual void StoreFileMetadataChangesAsync(const TFileMetadataChanges &changes) = 0;

protected:
    ~IFileSystemUpdate() = default;
};

// The host's browser shows and hides entries through this interface: visibility bits 1 and 2 of
// their flags; values are cut to those two bits.
class IFileSystemVisibility {
public:
    // Shows every device folder again, then gives those of the listed devices the visibility; see
    // TFileDatabase::ResetDeviceFolderVisibilityFlags for the product id.
    virtual void ResetDeviceFolderVisibilityFlags(const std::vector<std::string> &deviceIds, std::int32_t visibility,
                                                  std::optional<std::int32_t> productId) = 0;
    virtual void ResetDeviceFolderVisibilityFlagsAsync(const std::vector<std::string> &deviceIds,
                                                       std::int32_t visibility,
                                                       std::optional<std::int32_t> productId) = 0;
    // The entry of a path that exists on disk and its subtree; nothing for a path gone from disk.
    virtual void SetVisibilityFlagsForPath(const zorvant::filesystem::path &path, std::int32_t visibility) = 0;
    virtual void HideUnbrowsableFolders() = 0;
    // Every entry.
    virtual void SetVisibilityFlags(std::int32_t visibility) = 0;
    // Every "Zorvant Folder Info" folder and everything below it loses both bits.
    virtual void ResetFolderInfoVisibility() = 0;

protected:
    ~IFileSystemVisibility() = default;
};
