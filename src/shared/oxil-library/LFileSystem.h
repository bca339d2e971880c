#pragma once
// LFileSystem: the one process-wide library front end. It opens and owns the library database
// (TFileDatabase), implements the main operations (TFileSystem) and the front end's interfaces on
// the same object and hands those out as counted (object, interface) pairs, so the front end lives
// as long as someone holds one. It also owns the change observers' list, the statistics trigger when
// an open asks for one, the library-slice registry and the weak link to an asynchronous file
// register.
//
// Every operation first asks GetOpenDatabase; while there is no usable database (none opened, the
// open failed, or the connection was marked corrupted) it does nothing and answers its empty result.
// Only the opens throw.
//
// Main thread only: the counts are plain and nothing locks. The first Instance call is made on the
// main thread before any other use.

#include "library/IFileSystemPlugins.h"
#include "shared/oxil-library/TFileSystem.h"

#include <type_traits>

// Named, not included: most users of the front end never reach the database itself, and its header
// changes with every record operation. The front end's own sources include both.
class TFileDatabase;
class TLFileSystemDbStatsTrigger;

// The library interface's SetAllColors marks the item pending export; the import/export interface has
// one of the same signature that leaves the flag alone. A single function of LFileSystem would
// override both, so the library's reaches LFileSystem under a name of its own through this class.
class TLibraryInterface : public NFileSystemLibrary::ILibrary {
public:
    void SetAllColors(std::int32_t fileId, std::int32_t colors) final { SetAllColorsPendingExport(fileId, colors); }
    virtual void SetAllColorsPendingExport(std::int32_t fileId, std::int32_t colors) = 0;

protected:
    ~TLibraryInterface() = default;
};

// The import/export one reaches LFileSystem under a name of its own through this class.
class TImportExportColors : public IFileSystemImportExport {
public:
    void SetAllColors(std::int32_t fileId, std::int32_t colors) final {
        SetAllColorsKeepingPendingExport(fileId, colors);
    }

protected:
    ~TImportExportColors() = default;
    virtual void SetAllColorsKeepingPendingExport(std::int32_t fileId, std::int32_t colors) = 0;
};

class LFileSystem final : public TFileSystem,
                          public TLibraryInterface,
                          public IFolderProperties,
                          public TImportExportColors,
                          public IFileSystemRescan,
                          public IFileSystemUpdate,
                          public IFileSystemVisibility,
                          public IFileSystemPlugins {
public:
    // Created on the first call; the process keeps one count until it exits.
    static LFileSystem *Instance();

    LFileSystem();
    // Members go in the reverse of their order: the trigger, the register link, the volume-changes
    // source, the slice registry, the notifications, the database.
    ~LFileSystem() override;

    // Releases the database, which closes it when nothing else holds it.
    void Forget() override;

    // The held database while it has a connection that is not marked corrupted; null otherwise. Not
    // counted: valid while the front end holds the database.
    TFileDatabase *GetOpenDatabase() const;
    // Whether the held database's connection no longer reads its file, which checks sound
    // (IDatabase::MarkConnectionLost): the library is not damaged, but nothing more can be stored.
    bool IsDatabaseConnectionLost() const;
    // The exit step: unregisters and releases the statistics trigger, then runs the library's
    // clean-ups when the database was opened with the clean-up option (never on a corrupted one).
    void PrepareExit();

    // The upgrade handler of the opens: runs the upgrade steps from the stored version, then marks
    // the core library's content. A file that no chain of steps upgrades is handed to
    // TFileDatabase::Upgrade, which asks for a rescan and has the open rebuild it.
    bool UpgradeDatabase(std::int32_t fromVersion, std::int32_t toVersion);

    // How many of the file's ancestors are library roots: not 0 for a file inside the library's
    // places (the file is below the library roots). 0 without a database.
    std::int32_t CountRootAncestors(std::int32_t fileId);
    // Tells the observers that a file left its place; suspended ones only when forced.
    void NotifyObservers(std::int32_t fileId, const TString &path, bool isFolder, bool force);
    // Tells the observers of the file's new metadata; suspended ones only for a file below the roots.
    void NotifyMetadataChanged(std::int32_t fileId);
    // Ends one change batch of the notifications; the last one open tells every observer.
    void EndChangeBatch() { mNotifications->EndBatch(); }
    TFileSystemNotifications *GetNotifications() const noexcept { return mNotifications.Get(); }
    TLFileSystemDbStatsTrigger *GetStatsTrigger() const noexcept { return mStatsTrigger.Get(); }

    // TFileSystem
    void OpenInMemoryDatabase() override;
    void SetFlagMember() override { mFlag = true; }
    void OpenDatabase(const std::u16string &path, std::int32_t options, std::int32_t triggerValue,
                      std::int32_t stalePercentage) override;
    bool IsDatabaseOpen() override { return GetOpenDatabase() != nullptr; }
    void MarkDatabaseCorrupted() override;
    std::shared_ptr<zorvant::database::Database> GetDatabase() override;
    std::u16string GetDatabasePath() override;
    TPtr<TForgetable> SetVolumeChangesSource(const TInterfacePair<IOsVolumeChangesSource> &source) override;
    void AddObserver(TFileSystemObserver *observer) override { mNotifications->AddObserver(observer); }
    void RemoveObserver(TFileSystemObserver *observer) override { mNotifications->RemoveObserver(observer); }
    void FlushObservers() override { mNotifications->Flush(); }
    std::optional<zorvant::oxil_library::Metadata> ReadMetadata(std::int32_t fileId) override;
    std::pair<std::optional<zorvant::oxil_library::Metadata>, std::int32_t>
    ReadFileRecordByPath(const zorvant::filesystem::path &path) override;
    std::vector<std::int32_t> MetadataKeysForKeywTree(std::int32_t tree) override;
    TInterfacePair<IFileSystemUpdate> GetUpdateInterface() override { return {this, this}; }
    TInterfacePair<IFileSystemUpdate> GetUpdateInterface2() override { return GetUpdateInterface(); }
    std::int32_t DatabaseVersion() override;
    bool CheckForRescanOnStart() override;
    std::int32_t FindFileIdByPath(const zorvant::filesystem::path &path) override;
    TFileSystemItem GetFileByPath(const zorvant::filesystem::path &path) override;
    TFileSystemItem GetFile(std::int32_t fileId, bool checkExistence) override;
    std::int32_t GetParentId(std::int32_t fileId) override;
    std::vector<std::int32_t> GetPlaceAncestors(std::int32_t fileId) override;
    TInterfacePair<IFolderProperties> GetFolderPropertiesInterface() override { return {this, this}; }
    TInterfacePair<IFolderProperties> GetFolderPropertiesInterface2() override {
        return GetFolderPropertiesInterface();
    }
    TInterfacePair<NFileSystemLibrary::ILibrary> GetLibraryInterface() override { return {this, this}; }
    TInterfacePair<IFileSystemVisibility> GetVisibilityInterface() override { return {this, this}; }
    TInterfacePair<IFileSystemRescan> GetRescanInterface() override { return {this, this}; }
    TInterfacePair<IFileSystemImportExport> GetImportExportInterface() override { return {this, this}; }
    TInterfacePair<IFileSystemPlugins> GetPluginsInterface() override { return {this, this}; }
    TInterfacePair<ILibrarySliceRegistry> GetLibrarySliceRegistry() override { return mSliceRegistry; }
    void SetLibrarySliceRegistry(const TInterfacePair<ILibrarySliceRegistry> &registry) override {
        mSliceRegistry = registry;
    }
    void SetAsyncFileRegister(const TInterfacePair<IAsyncFileRegister> &fileRegister) override;
    void Analyze() override;
    void DBStats() override;
    bool AreDbStatsReady() override;
    bool CleanupKeywordsAndAncestors(const zorvant::filesystem::path &userKeywordsFile) override;
    void RemoveOutdatedFeatureValues() override;
    void IncrementFeValuesUpdateCount() override;

    // NFileSystemLibrary::ILibrary
    std::vector<TLibraryFolder> SetLibraryFolders(const std::vector<TLibraryFolder> &folders) override;
    std::vector<TLibraryFolder> LoadLibraryRoots() override;
    void SetUnavailablePlaces(const std::vector<zorvant::filesystem::path> &folders) override;
    void MoveFileByPath(const zorvant::filesystem::path &oldPath, const zorvant::filesystem::path &newPath) override;
    std::vector<TFileSystemItem> FindFilesByFileName(const TString &pattern, std::int32_t folderId) override;
    bool IsBelowReadOnlyLibraryRoots(const zorvant::filesystem::path &path) override;
    std::vector<TString> FindTagFolders(const std::string &pattern, const THotSwapFilter &filter) override;
    std::vector<TFileData> FindFilesForTagFolder(const TString &tagFolder, const std::string &pattern) override;
    std::vector<TString> CountKxdTagFolders(const std::string &pattern, const THotSwapFilter &filter) override;
    std::vector<TFileData> KxdDevicePresets(std::int32_t fileId, const std::string &pattern) override;
    std::vector<TFileData> KxdFilesForTagFolder(const TString &tagFolder, const std::string &pattern,
                                                bool bareDevices) override;
    TPatchRefAndName GetPatchRefAndName(std::int32_t fileId) override;
    std::vector<TString> PresetFoldersForDevice(std::int32_t presetGroupId, const TString &deviceId,
                                                const std::string &pattern) override;
    std::vector<TFileData> ZorvantDevices(std::int32_t presetGroupId, std::int32_t deviceType,
                                          const std::string &pattern, const THotSwapFilter &filter) override;
    std::vector<TFileData> PresetsForDevice(std::int32_t presetGroupId, const TString &deviceId,
                                            const TString &virtualFolder, const std::string &pattern) override;
    TString DeviceIdForDeviceFolder(std::int32_t folderId) override;
    std::vector<TFileData> PresetsForDeviceFolder(const TString &deviceId, const TString &deviceFolder,
                                                  const std::string &pattern) override;
    bool OtherPresetsCount(std::int32_t presetGroupId, const TString &deviceId, const TString &deviceFolder,
                           const std::string &pattern) override;
    std::vector<TFileData> OtherUserPresetsForDeviceFolder(std::int32_t presetGroupId, const TString &deviceId,
                                                           const TString &deviceFolder,
                                                           const std::string &pattern) override;
    std::vector<TFileData> AllDrumKits(const std::string &pattern, const THotSwapFilter &filter) override;
    std::vector<TFileData> BareDrumKitFromCoreLibrary(const std::string &pattern,
                                                      const THotSwapFilter &filter) override;
    std::vector<TString> DoVirtualFoldersExist(const std::string &pattern, const THotSwapFilter &filter) override;
    std::vector<TString> FindVirtualFolders(const std::string &pattern, const THotSwapFilter &filter) override;
    std::vector<TFileData> FindFilesInVirtualFolder(const TString &virtualFolder, const std::string &pattern,
                                                    const THotSwapFilter &filter) override;
    std::vector<TFileData> AllFilesOrFoldersForMask(const std::string &pattern, std::int32_t fileKindMask) override;
    std::vector<TFileData> AllSongsFromProjectTemplates(const std::string &pattern) override;
    std::vector<TFileData> AllGrandChildren(std::int32_t grandparentId, const std::string &text,
                                            const THotSwapFilter &filter) override;
    std::vector<TFileData> GetFileData(std::int32_t fileId, zorvant::oxil_library::MetadataKeyId keyId) override;
    std::vector<TFileData> FilesUnderAncestor(std::int32_t ancestorId) override;
    std::vector<TPackRecord> LoadAllPacks(const std::string &text, const THotSwapFilter &filter) override;
    std::vector<TFileData> AllChildren(std::int32_t folderId, const std::string &text,
                                       const THotSwapFilter &filter) override;
    TFileData GetFileDataWithDeviceVirtualPathAt(const zorvant::filesystem::path &path) override;
    TFileData GetFileDataWithDeviceVirtualPath(std::int32_t fileId) override;
    std::vector<std::int32_t> FilesOfSubtype(std::int32_t subtype, std::optional<std::int32_t> productId) override;
    void ResetAllColors() override;
    void RemoveAllKeywords() override;
    void RemoveAllFeatureValues() override;
    void ResetScannerVersionForAllPlugins() override;
    std::vector<TFileData> LoadAllEnabledPlugins(const std::string &pattern, const THotSwapFilter &filter) override;
    std::vector<TFileData> PluginPresets(const TString &deviceId, const std::string &pattern) override;
    void DeleteAllPlugins() override;
    void ClearVirtualFolders(const std::vector<TVirtualFolderEntry> &folders) override;
    void UpdatePlugins(const std::vector<TPluginEntry> &plugins) override;
    void UpdateAvailablePacks(const std::vector<TPackRecord> &packs) override;
    void UpdateUnavailablePacks(const std::vector<TPackRecord> &packs) override;
    void UpdateAvailablePacksAsync(const std::vector<TPackRecord> &packs) override;
    void UpdateUnavailablePacksAsync(const std::vector<TPackRecord> &packs) override;
    std::int32_t IncrementUseCount(std::int32_t fileId) override;
    void IncrementUseCountAsync(std::int32_t fileId) override;
    void SetUseCount(std::int32_t fileId, std::int32_t count) override;
    void SetUseCountAsync(std::int32_t fileId, std::int32_t count) override;
    std::int32_t GetHighestUseCount() override;
    std::vector<std::int32_t> FetchUserFolders(const THotSwapFilter &filter) override;
    void SetColor(std::int32_t fileId, std::int32_t colorIndex, bool set) override;
    void SetAllColorsPendingExport(std::int32_t fileId, std::int32_t colors) override;
    void ResetColorForItemAndNonFolderChildren(std::int32_t folderId) override;
    void ResetColorForItemAndDescendants(std::int32_t rootId) override;
    void ClearUserKeywords(const std::vector<std::int32_t> &fileIds) override;
    void SetColorAsync(std::int32_t fileId, std::int32_t colorIndex, bool set) override;
    void SetAllColorsAsync(std::int32_t fileId, std::int32_t colors) override;
    bool IsColorUsed(std::int32_t colorIndex) override;
    std::vector<TFileData> FilesForColor(std::int32_t index, const std::string &pattern,
                                         const THotSwapFilter &filter) override;
    std::vector<TColoredDeviceFolder> BuiltinDevicesWithColoredFolders() override;
    std::int32_t FileIdForDevice(const std::string &deviceId) override;
    void UpdateDeviceIdFromMetadata(const zorvant::filesystem::path &path) override;
    void SetFileKeywords(std::int32_t fileId, const std::vector<TString> &newPaths,
                         const std::vector<TString> &oldPaths) override;
    void SetFileKeywordsAsync(const std::vector<std::int32_t> &fileIds, const std::vector<TString> &newPaths,
                              const std::vector<TString> &oldPaths) override;
    std::int32_t AddKeyword(const TString &keywordPath) override;
    TUserKeywordsByFile SetPendingExportForKeywordFiles(std::int32_t keywordId) override;
    void SetPendingExportForKeywordFilesAsync(std::int32_t keywordId) override;
    TKeywordRenames ApplyKeywordChanges(std::int32_t keywordId, const TString &oldPath,
                                        const TString &newName) override;
    void ApplyKeywordChangesAsync(std::int32_t keywordId, const TString &oldPath, const TString &newName) override;
    void SetModificationDate(std::int32_t fileId, std::int64_t modificationTime) override;

private:
    // The call's answer on the open database; without one the empty answer of its type. The database
    // need only be named here: the sources that call this include its header.
    template <class TCall> auto OnOpenDatabase(TCall &&call) {
        using TAnswer = std::invoke_result_t<TCall, TFileDatabase &>;
        if (TFileDatabase *database = GetOpenDatabase())
            return call(*database);
        return TAnswer();
    }

public:
    // IFolderProperties
    TFolderProperties GetCachedFolderProperties(const zorvant::filesystem::path &folder) override;
    bool ReadFolderProperties(const zorvant::filesystem::path &folder, TFolderProperties &out) override;
    void ApplyFolderMetadata(const zorvant::filesystem::path &folder) override;
    zorvant::oxil_library::MetadataChanges FolderInfoToMetadataChanges(const zorvant::filesystem::path &folder,
                                                                       const TFolderProperties &properties) override;
    zorvant::oxil_library::MetadataChanges ReadFolderMetadataChanges(const zorvant::filesystem::path &folder) override;

    // IFileSystemImportExport (SetAllColors through TImportExportColors)
    std::optional<TExportData> GetFileExportData(std::int32_t fileId) override;
    void SetAllColorsKeepingPendingExport(std::int32_t fileId, std::int32_t colors) override;
    void SetKeywordMetadata(std::int32_t fileId, const std::set<TString> &keywords, bool fileKeywords) override;
    void ResetPendingExportFlag(const std::vector<std::int32_t> &fileIds) override;
    void ResetPendingReimportFlag(const std::vector<std::int32_t> &fileIds) override;
    std::vector<TExportData> GetExportDataForFolder(std::int32_t parentId) override;
    std::vector<TExportData> GetExportDataForPlace(std::int32_t placeId) override;
    std::vector<std::int32_t> GetNonFolderChildrenWithColors(std::int32_t parentId) override;
    std::vector<std::int32_t> DescendantFilesWithColors(std::int32_t placeId) override;
    std::vector<std::int32_t> GetNonFolderChildrenWithUserKeywords(std::int32_t parentId) override;
    std::vector<std::int32_t> GetUserKeywordAssignedItemsForPlace(std::int32_t placeId) override;
    std::vector<TExportData> GetAllNonExportedItems() override;
    std::vector<std::int32_t> GetAllFoldersNeedingReimport() override;

    // IFileSystemRescan
    std::vector<TRescanFileData> GetFilesInFolderForRescan(std::int32_t folderId) override;
    TRescanFileData GetFileDataForRescanning(const zorvant::filesystem::path &path) override;
    std::vector<std::int32_t> FindFilesWithBrokenPatchRef() override;
    void DeleteDescendantTrees(const std::vector<std::int32_t> &fileIds) override;
    void RefreshDerivedFileData(const std::vector<std::int32_t> &fileIds) override;
    std::vector<std::int32_t> FindDescendantXmpFiles(std::int32_t rootId) override;
    void CleanupInheritedBuiltinContent() override;
    void MarkUnusedFiles() override;
    bool DeleteUnusedFilesBatch() override;
    TDbStatisticCounts LoadStatisticCounts() override;
    void PruneSearchAggregation() override;
    std::int32_t GetPlaceId(std::int32_t fileId) override;
    bool HasOutdatedFiles(std::int32_t fileId) override;

    // IFileSystemUpdate
    void ApplyMetadataChanges(std::int32_t fileId, const zorvant::oxil_library::MetadataChanges &changes) override;
    std::int32_t AddOrUpdateChild(std::int32_t parentId, const TString &name,
                                  const zorvant::oxil_library::MetadataChanges &changes, std::int64_t size,
                                  std::int32_t modificationTime, std::int32_t unused, std::int32_t fileTypeIndex,
                                  std::optional<std::int32_t> flags) override;
    std::int32_t AddOrUpdateFile(const zorvant::filesystem::path &path,
                                 const zorvant::oxil_library::MetadataChanges &changes) override;
    void UpdateAsyncA(const zorvant::filesystem::path &path,
                      const zorvant::oxil_library::MetadataChanges &changes) override;
    void UpdateCloudManagerData(const zorvant::filesystem::path &path, const TString &editSource, std::int32_t editDate,
                                const TString &songId, const TString &hashId, bool syncFlag,
                                const std::vector<TCloudReference> &references) override;
    void UpdateCloudManagerDataAsync(const zorvant::filesystem::path &path, const TString &editSource,
                                     std::int32_t editDate, const TString &songId, const TString &hashId, bool syncFlag,
                                     const std::vector<TCloudReference> &references) override;
    void SetFeatureValues(const zorvant::filesystem::path &path,
                          const zorvant::oxil_library::FloatVector &values) override;
    std::int32_t FindOrAddFile(const zorvant::filesystem::path &path) override;
    void AddOrUpdateFileNoThrow(const zorvant::filesystem::path &path,
                                const zorvant::oxil_library::MetadataChanges &changes) override;
    void ReadMetadataForFile(const zorvant::filesystem::path &path) override;
    void ReadMetadataForFileAsync(const zorvant::filesystem::path &path,
                                  const std::function<void(const zorvant::filesystem::path &)> &completion) override;
    void RemoveFile(const zorvant::filesystem::path &path) override;
    void TouchFile(const zorvant::filesystem::path &path, std::int64_t size) override;
    zorvant::filesystem::path MoveFile(const zorvant::filesystem::path &source,
                                       const zorvant::filesystem::path &target) override;
    zorvant::filesystem::path CopyFile(const zorvant::filesystem::path &source, const zorvant::filesystem::path &target,
                                       bool recursive, bool withCompanion) override;
    void DeleteFile(const zorvant::filesystem::path &path, bool toTrash, bool clearReadOnly) override;
    TInterfacePair<IDatabaseTransaction> BeginTransaction() override;
    void MarkFilesForVirtualFolderReconsideration(std::int32_t rootId) override;
    void ResetVirtualFolderReconsiderationFlag(std::int32_t fileId) override;
    TFileMetadataChanges GetFileMetadataChanges(const zorvant::filesystem::path &path) override;
    void StoreFileMetadataChanges(const TFileMetadataChanges &changes) override;
    void StoreFileMetadataChangesAsync(const TFileMetadataChanges &changes) override;

    // IFileSystemVisibility
    void ResetDeviceFolderVisibilityFlags(const std::vector<std::string> &deviceIds, std::int32_t visibility,
                                          std::optional<std::int32_t> productId) override;
    void ResetDeviceFolderVisibilityFlagsAsync(const std::vector<std::string> &deviceIds, std::int32_t visibility,
                                               std::optional<std::int32_t> productId) override;
    void SetVisibilityFlagsForPath(const zorvant::filesystem::path &path, std::int32_t visibility) override;
    void HideUnbrowsableFolders() override;
    void SetVisibilityFlags(std::int32_t visibility) override;
    void ResetFolderInfoVisibility() override;

    // The disk side of the file updates. A file's companion is the path with the sound-data extension
    // appended, when that names a regular file; the empty path otherwise.
    static zorvant::filesystem::path ExistingCompanion(const zorvant::filesystem::path &path);
    void DeleteOnDisk(const zorvant::filesystem::path &path, bool toTrash, bool clearReadOnly);
    void DeleteFileWithCompanion(const zorvant::filesystem::path &path, bool toTrash, bool clearReadOnly);
    void MoveFolderOnDisk(const zorvant::filesystem::path &source, const zorvant::filesystem::path &target);
    void MoveFileOnDisk(const zorvant::filesystem::path &source, std::int32_t fileId,
                        const zorvant::filesystem::path &target);
    void CopyOnDisk(const zorvant::filesystem::path &source, const zorvant::filesystem::path &target, bool recursive,
                    bool withCompanion);

    // IFileSystemPlugins: each forwards to the plug-in scan component of the open database.
    TFindModuleResult FindOrAddModule(const zorvant::filesystem::path &path, std::int32_t arch,
                                      std::int32_t processorMask, const TString &domainId,
                                      const std::string &fingerprint,
                                      const zorvant::filesystem::path &relativePath) override;
    TPluginDataVector LoadModulePlugins(std::int32_t moduleId, const std::string &fingerprint,
                                        bool deleteStored) override;
    std::int32_t AddPluginCandidate(std::int32_t moduleId, const TString &name) override;
    void ConfirmPlugin(std::int32_t pluginId, const TString &deviceId, const TString &name, const TString &vendor,
                       const TString &version, const TString &sdkVersion, std::int32_t flags) override;
    void SetModuleScanStateOk(std::int32_t moduleId) override;
    void SetModuleScanState(std::int32_t moduleId, std::int32_t scanState) override;
    void MarkUnfinishedScansFailed(std::int32_t processorMask) override;
    TPluginTablesTransaction BeginPluginTablesTransaction() override;
    void RemoveDomains(std::int32_t arch, std::int32_t processorMask, const std::vector<TString> &domainIds) override;
    TPluginModuleRows ModulesInDomain(std::int32_t arch, std::int32_t processorMask, const TString &domainId) override;
    void RemoveModuleDomain(const std::vector<std::int32_t> &moduleIds, const TString &domainId) override;
    TPluginModuleRows UnfinishedModules(std::int32_t processorMask) override;
    bool ModuleExists(std::int32_t moduleId) override;
    TPluginDataVector SelectPlugins(std::int32_t arch, std::int32_t processorMask, bool okOnly) override;
    void SetPluginEnabled(std::int32_t pluginId, bool enabled) override;
    void SetDomainEnabled(std::int32_t arch, std::int32_t processorMask, const TString &domainId,
                          bool enabled) override;
    std::vector<TString> DeviceIdsByGlob(std::int32_t processorMask, const TString &pattern) override;
    bool ResetScannerVersionForPreliminaryDeviceIds(std::int32_t fileType) override;

    // The linked register while its object lives and is one; null otherwise: the asynchronous
    // operations then run their synchronous forms.
    IAsyncFileRegister *FindAsyncFileRegister() const;

private:
    // Steps shared by both opens: a new database with the options, its SQL trace set.
    void ReplaceDatabase(std::int32_t options);
    // A file's entry and state taken before it leaves its place, told to the observers afterwards.
    struct TFileSystemChangeNotice {
        std::int32_t mFileId = 0;
        std::u16string mPath;
        bool mIsFolder = false;
        bool mBelowRoots = false;
    };
    TFileSystemChangeNotice MakeChangeNotice(const zorvant::filesystem::path &path);
    void SendChangeNotice(const TFileSystemChangeNotice &notice);
    // The added notification of the entry now at the path.
    void NotifyAdded(const zorvant::filesystem::path &path);

    TPtr<TFileDatabase> mDatabase;
    TPtr<TFileSystemNotifications> mNotifications;
    // Set by SetFlagMember; nothing in this program reads it.
    bool mFlag = false;
    TInterfacePair<ILibrarySliceRegistry> mSliceRegistry;
    TInterfacePair<IOsVolumeChangesSource> mVolumeChangesSource;
    TWeakPtr<TForgetable> mAsyncFileRegister;
    TPtr<TLFileSystemDbStatsTrigger> mStatsTrigger;
};
