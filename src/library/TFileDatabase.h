#pragma once
// TFileDatabase: the library's SQLite database, the one concrete TDatabaseControl. It fixes the
// schema version, the connection settings (WAL journal), the schema with its SQL functions and
// full-text tokenizer, and keeps a shared newer-wrapper Database over the same connection for
// transactions and newer-style queries. Corruption seen by the newer wrapper marks the connection
// and throws IDatabase::TDatabaseException (11 corrupt, 23 not a database).

#include "library/TCloudReference.h"
#include "library/TDatabaseControl.h"
#include "library/TFileData.h"
#include "library/TFileMetadataChanges.h"
#include "library/TFileSystemItem.h"
#include "library/TKeywordRenames.h"
#include "library/TLibraryFolder.h"
#include "library/TLibraryLocation.h"
#include "library/TPresetDeviceData.h"
#include "library/TRescanFileData.h"
#include "library/TStoredFileRecord.h"
#include "library/TUserKeywordsByFile.h"
#include "library/TVersionTranslators.h"
#include "library/TVirtualFolderEntry.h"
#include "library/keyword_queries.h"
#include "library/metadata.h"
#include "library/metadata_changes.h"
#include "shared/database/database.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct TPluginEntry;
class TByFileTypeLabelDbComponent;
class TColorsLabelDbComponent;
class TCrateDbComponent;
class TDevicesLabelDbComponent;
class TDrumsLabelDbComponent;
class TFetchUserFolderDbComponent;
class TFileDbCleanup;
class TFileDbMetadata;
class TImportExportDbComponent;
class TKxdCommonDbComponent;
class TKxdLabelDbComponent;
class TMatchFilesDbComponent;
class TOptimizerStatsComponent;
class TPackLabelDbComponent;
class TPluginsLabelDbComponent;
class TPluginsScanDbComponent;
class TSoundAnalysisDbComponent;
class TSoundsLabelDbComponent;
class TTemplatesLabelDbComponent;
struct TFileDatabaseComponents;

inline constexpr std::int32_t KDbOptionWalJournal = 2;
inline constexpr std::int32_t KDbOptionRunCleanups = 4;

class TFileDatabase : public TDatabaseControl {
public:
    static constexpr std::int32_t kLatestVersion = 1218;
    // The schema script: 16 tables and 33 indexes, run once on a new file.
    static const char *const kSchemaSql;

    explicit TFileDatabase(std::int32_t options);
    ~TFileDatabase() override;

    bool Upgrade(std::int32_t from, std::int32_t to) override;
    // Fills the empty list with the upgrade steps from version 18 to the latest, in ascending order.
    static void CreateVersionTranslators(TVersionSteps &steps);
    std::int32_t GetLatestVersion() const override { return kLatestVersion; }
    zorvant::database::Transaction BeginTransaction(bool exclusive) override;

    std::shared_ptr<zorvant::database::Database> GetDatabase() const { return mDatabase; }
    TFileDbCleanup &GetCleanupComponent() noexcept;
    TFileDbMetadata &GetMetadataComponent() noexcept;
    TDevicesLabelDbComponent &GetDevicesLabelComponent() noexcept;
    TCrateDbComponent &GetCrateComponent() noexcept;
    TMatchFilesDbComponent &GetMatchFilesComponent() noexcept;
    TKxdLabelDbComponent &GetKxdLabelComponent() noexcept;
    TKxdCommonDbComponent &GetKxdCommonComponent() noexcept;
    TPluginsScanDbComponent &GetPluginsScanComponent() noexcept;
    TPackLabelDbComponent &GetPackLabelComponent() noexcept;
    TSoundAnalysisDbComponent &GetSoundAnalysisComponent() noexcept;
    TSoundsLabelDbComponent &GetSoundsLabelComponent() noexcept;
    TByFileTypeLabelDbComponent &GetByFileTypeLabelComponent() noexcept;
    TTemplatesLabelDbComponent &GetTemplatesLabelComponent() noexcept;
    TFetchUserFolderDbComponent &GetFetchUserFolderComponent() noexcept;
    TDrumsLabelDbComponent &GetDrumsLabelComponent() noexcept;
    TPluginsLabelDbComponent &GetPluginsLabelComponent() noexcept;
    TColorsLabelDbComponent &GetColorsLabelComponent() noexcept;
    TImportExportDbComponent &GetImportExportComponent() noexcept;
    TOptimizerStatsComponent &GetOptimizerStatsComponent() noexcept;
    static std::int32_t MapFileTypeToFileKind(void *userData, std::int64_t fileType);

    bool NeedsRescanFlag() const noexcept { return mRescan; }
    bool UsesWal() const noexcept { return mWal; }
    bool RunsCleanups() const noexcept { return mRunCleanups; }

    // The clean-ups of an orderly exit; nothing unless the clean-up option was given, and nothing on
    // a database marked corrupted, whose statements would only meet the damage again.
    void CleanupIfEnabled();
    // The clean-ups of CleanupIfEnabled without the option test and without "ANALYZE".
    void CleanupUnusedData();
    void RecomputeFileKinds();
    static void ThrowIfError(const std::error_code &error);

    // How an existing entry is found for a location that is added or updated.
    class IResourceIdentityStrategy {
    public:
        virtual ~IResourceIdentityStrategy() = default;
        // 0 when there is none.
        virtual std::int32_t FindResourceId(const TLibraryLocation &location) = 0;
    };
    // Identity by name: the entry of that name in the location's folder.
    class TFileNameResourceIdentityStrategy final : public IResourceIdentityStrategy {
    public:
        explicit TFileNameResourceIdentityStrategy(TFileDatabase *database) : mDatabase(database) {}
        std::int32_t FindResourceId(const TLibraryLocation &location) override;

    private:
        TFileDatabase *mDatabase;
    };
    // Identity by name below the location's folder, also for a folder location.
    class TKeywordResourceIdentityStrategy final : public IResourceIdentityStrategy {
    public:
        explicit TKeywordResourceIdentityStrategy(TFileDatabase *database) : mDatabase(database) {}
        std::int32_t FindResourceId(const TLibraryLocation &location) override;

    private:
        TFileDatabase *mDatabase;
    };
    // Identity by name and file type.
    class TPackResourceIdentityStrategy final : public IResourceIdentityStrategy {
    public:
        TPackResourceIdentityStrategy(TFileDatabase *database, std::int32_t fileTypeCode)
            : mDatabase(database), mFileTypeCode(fileTypeCode) {}
        std::int32_t FindResourceId(const TLibraryLocation &location) override;

    private:
        TFileDatabase *mDatabase;
        std::int32_t mFileTypeCode;
    };
    // Identity by name and device id: two plug-ins of one name are two entries.
    class TPluginResourceIdentityStrategy final : public IResourceIdentityStrategy {
    public:
        TPluginResourceIdentityStrategy(TFileDatabase *database, TString deviceId)
            : mDatabase(database), mDeviceId(std::move(deviceId)) {}
        std::int32_t FindResourceId(const TLibraryLocation &location) override;

    private:
        TFileDatabase *mDatabase;
        TString mDeviceId;
    };
    struct TFindOrCreateFoldersResult {
        std::int32_t mFileId = 0;
        // At least one folder entry was inserted.
        bool mCreated = false;
    };

    // The library's entries: files rows linked by parent_id, their closure in ancestors. Ids are
    // positive; 0 means not found throughout.
    bool FindRootFileId(const TLibraryLocation &location, std::int32_t &fileId);
    std::int32_t FindChildFileId(std::int32_t parentId, const TString &name);
    std::int32_t FindFolderIdByLocation(const TLibraryLocation &location);
    std::int32_t FindFileIdByLocation(const TLibraryLocation &location);
    std::int32_t FindFileIdByPath(const zorvant::filesystem::path &path);
    // The entry of a keyword path ("a|b|c") below "<keywords>".
    std::int32_t FindKeywordFileId(const TString &keywordPath);
    std::int32_t FindOrCreateRoot(const TLibraryLocation &location);
    // The metadata goes to the deepest folder only when that folder is created.
    TFindOrCreateFoldersResult FindOrCreateFolders(const TLibraryLocation &location,
                                                   const std::optional<zorvant::oxil_library::Metadata> &metadata);
    // Updates the entry when existingId is positive, else inserts it below the parent, each with its
    // search row, metadata rows and device references. The caller holds the transaction.
    std::int32_t InsertFile(std::int32_t existingId, std::int32_t parentId, const TString &name, std::uint32_t modTime,
                            std::uint64_t size, std::int32_t fileTypeCode, std::optional<std::int32_t> flags,
                            const std::optional<zorvant::oxil_library::Metadata> &metadata);
    // InsertFile with the type id of a file-type registry entry.
    std::int32_t InsertFileOfType(std::int32_t existingId, std::int32_t parentId, const TString &name,
                                  std::uint32_t modTime, std::uint64_t size, AFileTypes::TFileType fileType,
                                  std::optional<std::int32_t> flags,
                                  const std::optional<zorvant::oxil_library::Metadata> &metadata);
    // A negative scanner version keeps the stored one. Flags whose visibility bits are both clear hide
    // the whole subtree; other flags set the entry's own visibility bits.
    void UpdateFile(std::int32_t fileId, std::int32_t fileTypeCode, std::uint32_t modTime, std::uint64_t size,
                    std::optional<std::int32_t> flags, std::int32_t scannerVersion, std::int32_t deviceType,
                    std::int32_t deviceVendorBits, const TString &deviceId, std::int32_t subtype);
    std::int32_t GetFileFlags(std::int32_t fileId);
    bool IsFolder(std::int32_t fileId);
    // '----' when there is no such entry.
    std::int32_t GetFileType(std::int32_t fileId);
    // The number of children; their ids are appended when asked for.
    std::int32_t CountChildren(std::int32_t fileId, std::vector<std::int32_t> *childIds = nullptr);
    // The entries of the entry's parent, the entry among them.
    std::vector<TFileData> GetSiblings(std::int32_t fileId);
    // noParent is set only when the entry exists.
    std::int32_t GetParentId(std::int32_t fileId, bool &noParent);
    std::optional<std::int32_t> GetPlaceId(std::int32_t fileId);
    std::int32_t GetPlaceIdOrThrow(std::int32_t fileId);
    // -1 when there is no such entry.
    std::int32_t GetScannerVersion(std::int32_t fileId);
    // Fills the location from a row of (file_id, parent_id, file_type, mod_date, file_size, name) and
    // the names of its parents.
    bool ReadLocationRow(TDbStatement &row, TLibraryLocation &location, std::int32_t *fileId);
    // Puts the names of the entry and its parents in front of the location's components, the top one
    // as its root: the root's id, 0 when a row is missing.
    std::int32_t FillLocationFromParents(std::int32_t fileId, TLibraryLocation &location);

    // The reads of stored entries; none begins a transaction. Not found is an empty result.
    // No metadata rows of a registered key: no metadata.
    std::optional<zorvant::oxil_library::Metadata> ReadMetadata(std::int32_t fileId, bool withoutTransient);
    std::optional<TStoredFileRecord> ReadFileRecordByPath(const zorvant::filesystem::path &path);
    TFileSystemItem GetFile(std::int32_t fileId, bool checkExistence);
    TFileSystemItem GetFileByPath(const zorvant::filesystem::path &path);
    // The entries that the file's parent names by the integer values of the key.
    std::vector<TFileData> GetFileData(std::int32_t fileId, zorvant::oxil_library::MetadataKeyId keyId);
    // The sounds (audio, video and loop files) anywhere below the entry.
    std::vector<TFileData> GetSamplesWithAncestor(std::int32_t ancestorId);
    // A plug-in entry's row carries its "device-path" value.
    TFileData GetFileDataWithDeviceVirtualPath(std::int32_t fileId);
    // The places above the entry.
    std::vector<std::int32_t> GetPlaceAncestors(std::int32_t fileId);
    // The files (no folders) whose names match the LIKE pattern below the folder, or below every
    // library root when folderId is not positive; only those that exist on disk.
    std::vector<TFileSystemItem> FindFilesByFileName(const TString &pattern, std::int32_t folderId);
    bool IsFileBelowLibraryRoots(std::int32_t fileId);
    bool IsBelowReadOnlyLibraryRoots(const zorvant::filesystem::path &path);

    // Metadata rows, the search row and the device references of an entry. StoreMetadata replaces
    // every metadata row of the entry and its keyword links; the caller holds the transaction.
    void StoreMetadata(std::int32_t fileId, const zorvant::oxil_library::Metadata &metadata);
    void InsertIntMetadata(std::int32_t fileId, zorvant::oxil_library::MetadataKeyId key, std::int64_t value);
    // The id of the shared metadata_values row of the text, inserted when missing.
    std::int32_t InsertStringMetadata(const std::string &value);
    void UpdateFileDevices(std::int32_t fileId);
    // A new search row for the entry; the previous one stays until the clean-up removes it. shortName
    // is the file type's short name, null for none.
    void UpdateSearchAggregation(std::int32_t fileId, const TString &name, const char *shortName,
                                 const std::optional<zorvant::oxil_library::Metadata> &metadata);
    void UpdateSearchAggregationInTransaction(std::int32_t fileId, const TString &name, const char *shortName,
                                              const std::optional<zorvant::oxil_library::Metadata> &metadata);
    // The target's search row and subtype from the stored data of the source.
    void UpdateSubtype(std::int32_t targetId, std::int32_t sourceId, const TString &name);
    void RefreshDerivedFileData(std::int32_t fileId);

    // Applying metadata to stored entries.
    static TPresetDeviceData DeviceIdForPreset(const std::optional<zorvant::oxil_library::Metadata> &metadata);
    // The registry's short name of a four-character type, null for '----'.
    static const char *GetFileTypeShortName(std::uint32_t fileType);
    void UpdateFileFromMetadata(std::int32_t fileId, const TFileSystemItem &item,
                                const std::optional<zorvant::oxil_library::Metadata> &metadata);
    std::int32_t AddOrUpdateFile(const zorvant::filesystem::path &path,
                                 const std::optional<zorvant::oxil_library::Metadata> &metadata);
    // fileType is a registry enumerator.
    std::int32_t AddChildFile(std::int32_t parentId, const TString &name, std::uint32_t modTime, std::uint64_t size,
                              AFileTypes::TFileType fileType, std::optional<std::int32_t> flags,
                              const std::optional<zorvant::oxil_library::Metadata> &metadata);
    // The changes that really altered the stored metadata; nothing is written when there are none.
    zorvant::oxil_library::MetadataChanges ApplyMetadataChanges(std::int32_t fileId,
                                                                const zorvant::oxil_library::MetadataChanges &changes);
    // Afterwards the file's metadata is exactly the two cloud ids and the references.
    void UpdateCloudManagerData(const zorvant::filesystem::path &path, const TString &editSource, std::int32_t editDate,
                                const TString &songId, const TString &hashId, bool syncFlag,
                                const std::vector<TCloudReference> &references);
    std::optional<TFileMetadataChanges> GetUserData(const zorvant::filesystem::path &path);
    void IncrementFeValuesUpdateCount();

    // Use counts stop at kHighestUseCount. A device id is renamed in the entries, the device rows and
    // the device-id and cont-device-id metadata values.
    static constexpr std::int32_t kHighestUseCount = 1073741823;
    void SetUseCount(std::int32_t fileId, std::int32_t count);
    // The count afterwards; kHighestUseCount for an unknown entry.
    std::int32_t IncrementUseCount(std::int32_t fileId, std::int32_t unused = 0);
    std::int32_t GetHighestUseCount();
    void RenameDeviceId(const TString &oldDeviceId, const TString &newDeviceId);

    // A file's user keywords: the new paths replace the old ones, and the file becomes pending export.
    void SetFileKeywords(std::int32_t fileId, const std::vector<TString> &newPaths,
                         const std::vector<TString> &oldPaths);
    // Removes a user keyword and its subtree from the entries that carry it; the keyword entries go
    // too unless a path of the subtree is also used as another kind of keyword. The user keywords of
    // the entries before the change.
    TUserKeywordsByFile SetPendingExportForKeywordFiles(std::int32_t keywordId);
    // Renames the last level of a user keyword: the entries that carry it or a keyword below it move
    // to the new paths. Empty, with nothing written, when a sibling has the name or the name makes
    // no valid path.
    TKeywordRenames ApplyKeywordChanges(std::int32_t keywordId, const TString &oldPath, const TString &newName);

    // Entries without a file of their own: packs, plug-ins and keywords, below their virtual roots.
    std::int32_t AddOrUpdateResource(const TLibraryLocation &location,
                                     const std::optional<zorvant::oxil_library::Metadata> &metadata,
                                     IResourceIdentityStrategy &strategy);
    std::int32_t AddOrUpdateFileResource(const TLibraryLocation &location,
                                         const std::optional<zorvant::oxil_library::Metadata> &metadata);
    std::int32_t AddOrUpdatePack(const TPackRecord &pack);
    std::int32_t AddOrUpdatePlugin(const TPluginEntry &plugin);
    // The keyword entries of the path, created when missing: the id of the last, 0 for an empty path.
    std::int32_t AddKeyword(const TString &keywordPath);
    // 0 for no file or an empty path.
    std::int32_t AssignKeywordToFile(std::int32_t fileId, const TString &keywordPath);
    // Afterwards the entry's keyword links are exactly the keyword paths of its three keyword keys.
    void UpdateKeywordMappings(std::int32_t fileId, const zorvant::oxil_library::Metadata &metadata);
    // Refills the working set of user keywords; true when a keyword entry had to be created.
    bool SetUserKeywords(const std::vector<TString> &keywordPaths);

    // Places, unavailable places and virtual folders.
    std::set<std::int32_t> LoadLibraryFolderIds();
    void InsertLibraryFolder(const TLibraryFolder &folder);
    // The "<plugins>" root, registered as the place of kind 10 when it is not.
    std::int32_t EnsurePluginsLibraryFolder();
    void MovePlaceToAncestorPlace(std::int32_t fromPlaceId, std::int32_t ancestorId, std::int32_t toPlaceId);
    void ReassignPlace(std::int32_t fromPlaceId, std::int32_t toPlaceId);
    // After the places were rewritten: the entries of removed places go to the place around them, and
    // the entries below added places to those places.
    void MoveFilesToPlace(const std::set<std::int32_t> &oldPlaceIds);
    void StoreUnavailablePlace(const zorvant::filesystem::path &folder);
    void InsertVirtualFolder(const TVirtualFolderEntry &folder);

    // Visibility bits (1 and 2) and the virtual-folder reconsideration mark (512). Visibility values are
    // cut to their two low bits.
    // folderId 0: every entry.
    void SetVisibilityFlags(std::int32_t folderId, std::int32_t visibility);
    void SetVisibilityFlagsForFolderInfo();
    void SetVisibilityForUnbrowsableFolders();
    void ResetDeviceFolderVisibilityFlags(const std::vector<std::string> &deviceIds, std::int32_t visibility,
                                          std::optional<std::int32_t> productId);
    // rootId not positive: every entry.
    void MarkFilesForVirtualFolderReconsideration(std::int32_t rootId);
    void ResetVirtualFolderReconsiderationFlag(std::int32_t fileId);

    // Moves, copies and deletions; only path locations are targets (0 for any other).
    std::int32_t ResolveMoveTarget(std::int32_t fileId, const TLibraryLocation &target, std::int32_t &oldParentId,
                                   TString &newName, std::int32_t &newParentId);
    std::int32_t MoveOrRenameFile(std::int32_t fileId, const TLibraryLocation &target);
    std::int32_t MoveFileToPath(std::int32_t fileId, const zorvant::filesystem::path &path);
    // Copies the entry to the target (the library's side of a copy on disk): the id of the copy.
    std::int32_t RenameFile(std::int32_t sourceId, const TLibraryLocation &target, bool recursive);
    std::int32_t CopyFile(std::int32_t sourceId, std::int32_t newParentId, bool recursive);
    std::int32_t CopyFileToPath(std::int32_t sourceId, const zorvant::filesystem::path &path, bool recursive);
    void DeleteFileTree(std::int32_t fileId);
    void DeleteFileTreeInTransaction(std::int32_t fileId);
    // DeleteFileTree in a transaction; the folder of a removed file is flagged for re-import.
    void RemoveFile(std::int32_t fileId);
    // The entry and everything below it, with their metadata rows and closure pairs; their search rows,
    // feature values and device references are left to the clean-ups.
    void DeleteDescendantTree(std::int32_t fileId);

    // Library folders and roots. Afterwards the places are the given folders (file id 1 or more) and
    // the plug-ins place; the unused mark (8) below each becomes the outdated flag (128).
    std::vector<TLibraryFolder> SetLibraryFolders(const std::vector<TLibraryFolder> &folders);
    std::vector<TLibraryFolder> LoadLibraryRoots();
    void SetUnavailablePlaces(const std::vector<zorvant::filesystem::path> &folders);
    // Replaces every virtual folder.
    void ClearVirtualFolders(const std::vector<TVirtualFolderEntry> &folders);
    void SetModDate(std::int32_t fileId, std::int64_t modTime);
    void MoveFileByPath(const zorvant::filesystem::path &oldPath, const zorvant::filesystem::path &newPath);
    bool CleanupKeywordsAndAncestors(const zorvant::filesystem::path &userKeywordsFile);

    // What a rescan compares with the disk.
    // Computed once per database object, unless a failed upgrade asked for a rescan beforehand.
    bool NeedsRescan();
    std::vector<TRescanFileData> GetFilesInFolderForRescan(std::int32_t folderId);
    // The empty record (file id 0) for an unknown entry.
    TRescanFileData GetFileDataForRescanning(std::int32_t fileId);
    // Vexa device presets below the roots without a patch file, and entries whose patch file is gone.
    std::vector<std::int32_t> FindFilesWithBrokenPatchRef();
    // The XMP side files at or below the root.
    std::vector<std::int32_t> FindDescendantXmpFiles(std::int32_t rootId);
    // The entry or one below it carries the outdated flag (128).
    bool HasOutdatedFiles(std::int32_t fileId);
    void CleanupUnusedSearchAggregation();
    void DeleteDescendantTrees(const std::vector<std::int32_t> &fileIds);
    // Ids below 1 are skipped.
    void RefreshDerivedFileDataForIds(const std::vector<std::int32_t> &fileIds);

    // Clean-ups of rows the record operations leave behind. They do nothing on a closed database,
    // log their duration, and log a failure instead of throwing it.
    void ResetUnusedFilesMarkForTree(std::int32_t fileId);
    void MarkUnusedFilesAsOutdated(std::int32_t fileId);
    // Some file type below the roots was read by another version of its metadata reader than the
    // registered one.
    bool HasOutdatedScannerVersions();
    void CleanupSearchAggregation();
    void CleanupMetadataValues();
    void CleanupAncestors();
    // Keyword entries no entry is tagged with, except those the user keywords file lists and their
    // ancestors; true when an entry of the file had to be created.
    bool CleanupKeywords(const zorvant::filesystem::path &userKeywordsFile);

    // The keyword of a keyword entry over the newer wrapper; {0, ""} and the error when not open.
    zorvant::oxil_library::Keyword KeywordForFileId(std::int32_t fileId, std::error_code &error);

protected:
    void ConfigureConnection() override;
    void ConfigureAcceptedConnection() override;
    void RegisterSqlFunctions() override;
    void CreateSchema() override;
    void CreateTemporaryObjects() override;
    void RegisterStatements() override;
    void OnDatabaseOpened() override;
    void OnDatabaseClosing() override;

private:
    void OnCorruption(std::error_code error);
    // Runs one clean-up statement in a transaction of its own and logs its duration under the name.
    void RunCleanupStatement(const char *sql, const char *name, const char *failure);
    // The move or copy of the entry to the target would change nothing or is refused: the answer, else
    // none.
    std::optional<std::int32_t> FindIdleMoveAnswer(std::int32_t fileId, const TLibraryLocation &target,
                                                   std::int32_t refusedAnswer);
    // The entry's name, none when there is no such entry.
    std::optional<TString> ReadFileName(std::int32_t fileId);

    bool mRescan = false;
    bool mRescanComputed = false;
    TSqlFunctionRecord mFileKindRecord;
    bool mWal = false;
    bool mRunCleanups = false;
    std::shared_ptr<zorvant::database::Database> mDatabase;
    zorvant::oxil_library::KeywordLookup mKeywordLookup;
    // The components are members of one aggregate that only the database's own sources see, so
    // that a change to one component compiles the sources that use it, not every user of the database.
    std::unique_ptr<TFileDatabaseComponents> mComponents;
};
