#pragma once
// The interfaces that the library front end (LFileSystem) implements beside its main operations
// and hands out as counted pairs. The plug-in interface (library/IFileSystemPlugins.h) is the one
// the scanner works through; of the others this program uses only what is declared here. The
// host's browser, rescans and exports use the rest of them.

#include "library/TCloudReference.h"
#include "library/TColoredDeviceFolder.h"
#include "library/TDbStatisticCounts.h"
#include "library/TFileData.h"
#include "library/TFileMetadataChanges.h"
#include "library/TFileSystemItem.h"
#include "library/THotSwapFilter.h"
#include "library/TKeywordRenames.h"
#include "library/TLibraryFolder.h"
#include "library/TPatchRefAndName.h"
#include "library/TPluginEntry.h"
#include "library/TRescanFileData.h"
#include "library/TUserKeywordsByFile.h"
#include "library/TVirtualFolderEntry.h"
#include "library/float_vector.h"
#include "library/metadata_changes.h"
#include "library/metadata_keys.h"
#include "shared/base/TInterfacePair.h"
#include "shared/base/TString.h"
#include "shared/database/ADatabaseTransaction.h"
#include "shared/filesystem/path.h"
#include "shared/oxil-library/FolderProperties.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace NFileSystemLibrary {

// The host's browser and library views read and change the library through this interface. Each
// operation forwards to the database or one of its components; without a usable database it does
// nothing and answers its empty result.
class ILibrary {
public:
    // Library folders and roots.
    virtual std::vector<TLibraryFolder> SetLibraryFolders(const std::vector<TLibraryFolder> &folders) = 0;
    virtual std::vector<TLibraryFolder> LoadLibraryRoots() = 0;
    virtual void SetUnavailablePlaces(const std::vector<zorvant::filesystem::path> &folders) = 0;
    // The entry keeps its id and moves with everything below it; nothing for a path the library does
    // not keep.
    virtual void MoveFileByPath(const zorvant::filesystem::path &oldPath, const zorvant::filesystem::path &newPath) = 0;
    virtual std::vector<TFileSystemItem> FindFilesByFileName(const TString &pattern, std::int32_t folderId) = 0;
    virtual bool IsBelowReadOnlyLibraryRoots(const zorvant::filesystem::path &path) = 0;

    // The label views. Search patterns are UTF-8 full-text expressions.
    virtual std::vector<TString> FindTagFolders(const std::string &pattern, const THotSwapFilter &filter) = 0;
    virtual std::vector<TFileData> FindFilesForTagFolder(const TString &tagFolder, const std::string &pattern) = 0;
    virtual std::vector<TString> CountKxdTagFolders(const std::string &pattern, const THotSwapFilter &filter) = 0;
    virtual std::vector<TFileData> KxdDevicePresets(std::int32_t fileId, const std::string &pattern) = 0;
    virtual std::vector<TFileData> KxdFilesForTagFolder(const TString &tagFolder, const std::string &pattern,
                                                        bool bareDevices) = 0;
    virtual TPatchRefAndName GetPatchRefAndName(std::int32_t fileId) = 0;
    virtual std::vector<TString> PresetFoldersForDevice(std::int32_t presetGroupId, const TString &deviceId,
                                                        const std::string &pattern) = 0;
    virtual std::vector<TFileData> ZorvantDevices(std::int32_t presetGroupId, std::int32_t deviceType,
                                                  const std::string &pattern, const THotSwapFilter &filter) = 0;
    virtual std::vector<TFileData> PresetsForDevice(std::int32_t presetGroupId, const TString &deviceId,
                                                    const TString &virtualFolder, const std::string &pattern) = 0;
    virtual TString DeviceIdForDeviceFolder(std::int32_t folderId) = 0;
    virtual std::vector<TFileData> PresetsForDeviceFolder(const TString &deviceId, const TString &deviceFolder,
                                                          const std::string &pattern) = 0;
    virtual bool OtherPresetsCount(std::int32_t presetGroupId, const TString &deviceId, const TString &deviceFolder,
                                   const std::string &pattern) = 0;
    virtual std::vector<TFileData> OtherUserPresetsForDeviceFolder(std::int32_t presetGroupId, const TString &deviceId,
                                                                   const TString &deviceFolder,
                                                                   const std::string &pattern) = 0;
    virtual std::vector<TFileData> AllDrumKits(const std::string &pattern, const THotSwapFilter &filter) = 0;
    virtual std::vector<TFileData> BareDrumKitFromCoreLibrary(const std::string &pattern,
                                                              const THotSwapFilter &filter) = 0;
    virtual std::vector<TString> DoVirtualFoldersExist(const std::string &pattern, const THotSwapFilter &filter) = 0;
    virtual std::vector<TString> FindVirtualFolders(const std::string &pattern, const THotSwapFilter &filter) = 0;
    virtual std::vector<TFileData> FindFilesInVirtualFolder(const TString &virtualFolder, const std::string &pattern,
                                                            const THotSwapFilter &filter) = 0;
    virtual std::vector<TFileData> AllFilesOrFoldersForMask(const std::string &pattern, std::int32_t fileKindMask) = 0;
    virtual std::vector<TFileData> AllSongsFromProjectTemplates(const std::string &pattern) = 0;
    virtual std::vector<TFileData> AllGrandChildren(std::int32_t grandparentId, const std::string &text,
                                                    const THotSwapFilter &filter) = 0;
    virtual std::vector<TFileData> GetFileData(std::int32_t fileId, zorvant::oxil_library::MetadataKeyId keyId) = 0;
    // The sounds anywhere below the entry.
    virtual std::vector<TFileData> FilesUnderAncestor(std::int32_t ancestorId) = 0;
    virtual std::vector<TPackRecord> LoadAllPacks(const std::string &text, const THotSwapFilter &filter) = 0;
    virtual std::vector<TFileData> AllChildren(std::int32_t folderId, const std::string &text,
                                               const THotSwapFilter &filter) = 0;
    virtual TFileData GetFileDataWithDeviceVirtualPathAt(const zorvant::filesystem::path &path) = 0;
    virtual TFileData GetFileDataWithDeviceVirtualPath(std::int32_t fileId) = 0;
    virtual std::vector<std::int32_t> FilesOfSubtype(std::int32_t subtype, std::optional<std::int32_t> productId) = 0;

    // Library-wide resets.
    virtual void ResetAllColors() = 0;
    virtual void RemoveAllKeywords() = 0;
    virtual void RemoveAllFeatureValues() = 0;
    virtual void ResetScannerVersionForAllPlugins() = 0;

    // Plug-ins, virtual folders and packs.
    virtual std::vector<TFileData> LoadAllEnabledPlugins(const std::string &pattern, const THotSwapFilter &filter) = 0;
    virtual std::vector<TFileData> PluginPresets(const TString &deviceId, const std::string &pattern) = 0;
    virtual void DeleteAllPlugins() = 0;
    virtual void ClearVirtualFolders(const std::vector<TVirtualFolderEntry> &folders) = 0;
    virtual void UpdatePlugins(const std::vector<TPluginEntry> &plugins) = 0;
    virtual void UpdateAvailablePacks(const std::vector<TPackRecord> &packs) = 0;
    virtual void UpdateUnavailablePacks(const std::vector<TPackRecord> &packs) = 0;
    virtual void UpdateAvailablePacksAsync(const std::vector<TPackRecord> &packs) = 0;
    virtual void UpdateUnavailablePacksAsync(const std::vector<TPackRecord> &packs) = 0;

    // Use counts stop at 1073741823, which is also the answer without a database and when the write
    // fails. The "Async" operations hand their arguments to the asynchronous file register when one
    // is linked, else run the synchronous form; those of a use count do nothing for an id below 1.
    virtual std::int32_t IncrementUseCount(std::int32_t fileId) = 0;
    virtual void IncrementUseCountAsync(std::int32_t fileId) = 0;
    virtual void SetUseCount(std::int32_t fileId, std::int32_t count) = 0;
    virtual void SetUseCountAsync(std::int32_t fileId, std::int32_t count) = 0;
    virtual std::int32_t GetHighestUseCount() = 0;
    virtual std::vector<std::int32_t> FetchUserFolders(const THotSwapFilter &filter) = 0;

    // Colours. A change made here marks the item pending export. A colour index is 0 to 31; any other
    // names no colour and is answered as without a database.
    virtual void SetColor(std::int32_t fileId, std::int32_t colorIndex, bool set) = 0;
    virtual void SetAllColors(std::int32_t fileId, std::int32_t colors) = 0;
    virtual void ResetColorForItemAndNonFolderChildren(std::int32_t folderId) = 0;
    virtual void ResetColorForItemAndDescendants(std::int32_t rootId) = 0;
    virtual void ClearUserKeywords(const std::vector<std::int32_t> &fileIds) = 0;
    virtual void SetColorAsync(std::int32_t fileId, std::int32_t colorIndex, bool set) = 0;
    virtual void SetAllColorsAsync(std::int32_t fileId, std::int32_t colors) = 0;
    // Some item carries the colour.
    virtual bool IsColorUsed(std::int32_t colorIndex) = 0;
    virtual std::vector<TFileData> FilesForColor(std::int32_t index, const std::string &pattern,
                                                 const THotSwapFilter &filter) = 0;
    virtual std::vector<TColoredDeviceFolder> BuiltinDevicesWithColoredFolders() = 0;

    // Device identifiers and keywords.
    virtual std::int32_t FileIdForDevice(const std::string &deviceId) = 0;
    // A Vexa device file addressed by its absolute path gets the identifier built from its path and
    // the device type of its metadata, in every place the library keeps it.
    virtual void UpdateDeviceIdFromMetadata(const zorvant::filesystem::path &path) = 0;
    virtual void SetFileKeywords(std::int32_t fileId, const std::vector<TString> &newPaths,
                                 const std::vector<TString> &oldPaths) = 0;
    virtual void SetFileKeywordsAsync(const std::vector<std::int32_t> &fileIds, const std::vector<TString> &newPaths,
                                      const std::vector<TString> &oldPaths) = 0;
    // The keyword entries of the path, created when missing: the id of the last; 0 for an empty path.
    virtual std::int32_t AddKeyword(const TString &keywordPath) = 0;
    virtual TUserKeywordsByFile SetPendingExportForKeywordFiles(std::int32_t keywordId) = 0;
    virtual void SetPendingExportForKeywordFilesAsync(std::int32_t keywordId) = 0;
    virtual TKeywordRenames ApplyKeywordChanges(std::int32_t keywordId, const TString &oldPath,
                                                const TString &newName) = 0;
    virtual void ApplyKeywordChangesAsync(std::int32_t keywordId, const TString &oldPath, const TString &newName) = 0;
    // Seconds.
    virtual void SetModificationDate(std::int32_t fileId, std::int64_t modificationTime) = 0;

protected:
    ~ILibrary() = default;
};

} // namespace NFileSystemLibrary

// A library folder's properties from its folder-info file, as stored metadata and back. The folder
// metadata reader takes this interface from the front end.
class IFolderProperties {
public:
    // SCachedFolderProperties of the folder: what the library stores for it while its info file is
    // unchanged.
    virtual TFolderProperties GetCachedFolderProperties(const zorvant::filesystem::path &folder) = 0;
    // The properties in the folder's info file, read by the installed parser; false (out untouched)
    // without one or when the file cannot be read.
    virtual bool ReadFolderProperties(const zorvant::filesystem::path &folder, TFolderProperties &out) = 0;
    // Adds or updates the folder's entry with what the reader of plain folders reads from it, with an
    // empty change set when there is no such reader. A TException on the way is dropped.
    virtual void ApplyFolderMetadata(const zorvant::filesystem::path &folder) = 0;
    // The folder's properties as the metadata the library stores for the folder, with the folder's
    // file type. Needs no database.
    virtual zorvant::oxil_library::MetadataChanges FolderInfoToMetadataChanges(const zorvant::filesystem::path &folder,
                                                                               const TFolderProperties &properties) = 0;
    // Besides the four above: what the metadata reader of the folder's own type reads from the
    // folder; empty without a reader.
    virtual zorvant::oxil_library::MetadataChanges
    ReadFolderMetadataChanges(const zorvant::filesystem::path &folder) = 0;

protected:
    ~IFolderProperties() = default;
};

// The host's browser exports user edits (colours, keywords) to files beside the content and reads
// them in again through this interface: pending export is flag 32 of an entry, pending re-import
// flag 64 of a folder.
class IFileSystemImportExport {
public:
    // None for an id that names nothing.
    virtual std::optional<TExportData> GetFileExportData(std::int32_t fileId) = 0;
    // Leaves the pending-export flag as it is (the data came from the exported file); the library
    // interface's SetAllColors sets it.
    virtual void SetAllColors(std::int32_t fileId, std::int32_t colors) = 0;
    // Replaces all the entry's file keywords ('Keyw') or user keywords ('UKey'); marks nothing for
    // export.
    virtual void SetKeywordMetadata(std::int32_t fileId, const std::set<TString> &keywords, bool fileKeywords) = 0;
    virtual void ResetPendingExportFlag(const std::vector<std::int32_t> &fileIds) = 0;
    virtual void ResetPendingReimportFlag(const std::vector<std::int32_t> &fileIds) = 0;
    // The non-folder children of the folder.
    virtual std::vector<TExportData> GetExportDataForFolder(std::int32_t parentId) = 0;
    // Everything below the place.
    virtual std::vector<TExportData> GetExportDataForPlace(std::int32_t placeId) = 0;
    virtual std::vector<std::int32_t> GetNonFolderChildrenWithColors(std::int32_t parentId) = 0;
    virtual std::vector<std::int32_t> DescendantFilesWithColors(std::int32_t placeId) = 0;
    // A child once per user-keyword value it has.
    virtual std::vector<std::int32_t> GetNonFolderChildrenWithUserKeywords(std::int32_t parentId) = 0;
    virtual std::vector<std::int32_t> GetUserKeywordAssignedItemsForPlace(std::int32_t placeId) = 0;
    // The entries pending export, once without and once per keyword or user-keyword value.
    virtual std::vector<TExportData> GetAllNonExportedItems() = 0;
    virtual std::vector<std::int32_t> GetAllFoldersNeedingReimport() = 0;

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
