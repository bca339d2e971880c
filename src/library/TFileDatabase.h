#pragma once
// TFileDatabase: the library's SQLite database, the one concrete TDatabaseControl. It fixes the
// schema version, the connection settings (WAL journal), the schema with its SQL functions and
// full-text tokenizer, and keeps a shared newer-wrapper Database over the same connection for
// transactions and newer-style queries. Corruption seen by the newer wrapper marks the connection
// and throws IDatabase::TDatabaseException (11 corrupt, 23 not a database).

#include "library/TCrateDbComponent.h"
#include "library/TDatabaseControl.h"
#include "library/TDevicesLabelDbComponent.h"
#include "library/TFileData.h"
#include "library/TFileSystemItem.h"
#include "library/TKxdCommonDbComponent.h"
#include "library/TKxdLabelDbComponent.h"
#include "library/TLibraryLocation.h"
#include "library/TMatchFilesDbComponent.h"
#include "library/TPackLabelDbComponent.h"
#include "library/TPluginsScanDbComponent.h"
#include "library/TVersionTranslators.h"
#include "library/metadata.h"
#include "shared/database/database.h"

#include <memory>
#include <optional>
#include <vector>

inline constexpr std::int32_t KDbOptionWalJournal = 2;
inline constexpr std::int32_t KDbOptionRunCleanups = 4;

// What the library stores of a file found by its path.
struct TStoredFileRecord {
    std::optional<zorvant::oxil_library::Metadata> mMetadata;
    zorvant::filesystem::path mPath;
    std::int64_t mModTime = 0; // seconds
    std::int64_t mSize = 0;
    std::int32_t mFileType = 0; // the stored file-type code
    std::int32_t mFileId = 0;
};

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
    TDevicesLabelDbComponent &GetDevicesLabelComponent() noexcept { return mDevicesLabelComponent; }
    TCrateDbComponent &GetCrateComponent() noexcept { return mCrateComponent; }
    TMatchFilesDbComponent &GetMatchFilesComponent() noexcept { return mMatchFilesComponent; }
    TKxdLabelDbComponent &GetKxdLabelComponent() noexcept { return mKxdLabelComponent; }
    TKxdCommonDbComponent &GetKxdCommonComponent() noexcept { return mKxdCommonComponent; }
    TPluginsScanDbComponent &GetPluginsScanComponent() noexcept { return mPluginsScanComponent; }
    TPackLabelDbComponent &GetPackLabelComponent() noexcept { return mPackLabelComponent; }
    static std::int32_t MapFileTypeToFileKind(void *userData, std::int64_t fileType);

    bool NeedsRescanFlag() const noexcept { return mRescan; }
    bool UsesWal() const noexcept { return mWal; }
    bool RunsCleanups() const noexcept { return mRunCleanups; }

    // The clean-ups of an orderly exit; nothing unless the clean-up option was given, and nothing on
    // a database marked corrupted, whose statements would only meet the damage again.
    void CleanupIfEnabled();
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
    std::int32_t FindOrCreateRoot(const TLibraryLocation &location);
    TFindOrCreateFoldersResult FindOrCreateFolders(const TLibraryLocation &location);
    // Updates the entry when existingId is positive, else inserts it below the parent. The caller
    // holds the transaction.
    std::int32_t InsertFile(std::int32_t existingId, std::int32_t parentId, const TString &name, std::uint32_t modTime,
                            std::uint64_t size, std::int32_t fileTypeCode, std::optional<std::int32_t> flags);
    // A negative scanner version keeps the stored one.
    void UpdateFile(std::int32_t fileId, std::int32_t fileTypeCode, std::uint32_t modTime, std::uint64_t size,
                    std::optional<std::int32_t> flags, std::int32_t scannerVersion, std::int32_t deviceType,
                    std::int32_t deviceVendorBits, const TString &deviceId, std::int32_t subtype);
    std::int32_t GetFileFlags(std::int32_t fileId);
    bool IsFolder(std::int32_t fileId);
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

    void MovePlaceToAncestorPlace(std::int32_t fromPlaceId, std::int32_t ancestorId, std::int32_t toPlaceId);
    void UpdateFileDevices(std::int32_t fileId);
    void IncrementFeValuesUpdateCount();
    std::int32_t AddOrUpdateResource(const TLibraryLocation &location, IResourceIdentityStrategy &strategy);

    // Moves, copies and deletions; only path locations are targets (0 for any other).
    std::int32_t ResolveMoveTarget(std::int32_t fileId, const TLibraryLocation &target, std::int32_t &oldParentId,
                                   TString &newName, std::int32_t &newParentId);
    std::int32_t MoveOrRenameFile(std::int32_t fileId, const TLibraryLocation &target);
    std::int32_t MoveFileToPath(std::int32_t fileId, const zorvant::filesystem::path &path);
    // Copies the entry to the target (the library's side of a copy on disk): the id of the copy.
    std::int32_t RenameFile(std::int32_t sourceId, const TLibraryLocation &target, bool recursive);
    std::int32_t CopyFile(std::int32_t sourceId, std::int32_t newParentId, bool recursive);
    void DeleteFileTree(std::int32_t fileId);
    // DeleteFileTree in a transaction; the folder of a removed file is flagged for re-import.
    void RemoveFile(std::int32_t fileId);

protected:
    void ConfigureConnection() override;
    void RegisterSqlFunctions() override;
    void CreateSchema() override;
    void CreateTemporaryObjects() override;
    void RegisterStatements() override;
    void OnDatabaseOpened() override;
    void OnDatabaseClosing() override;

private:
    void OnCorruption(std::error_code error);

    bool mRescan = false;
    bool mRescanComputed = false;
    TSqlFunctionRecord mFileKindRecord;
    bool mWal = false;
    bool mRunCleanups = false;
    std::shared_ptr<zorvant::database::Database> mDatabase;
    TDevicesLabelDbComponent mDevicesLabelComponent{this};
    TCrateDbComponent mCrateComponent{this};
    TMatchFilesDbComponent mMatchFilesComponent{this};
    TKxdLabelDbComponent mKxdLabelComponent{this};
    TKxdCommonDbComponent mKxdCommonComponent{this};
    TPluginsScanDbComponent mPluginsScanComponent{this};
    TPackLabelDbComponent mPackLabelComponent{this};
};
