#pragma once
// TFileSystem: the main operations of the library front end. LFileSystem is the one implementation;
// holders that must not keep the front end alive (change scopes) point at it through a TWeakPtr to
// this class.
//
// Every operation answers its empty result (0, false, empty) while no usable database is open;
// only the opens throw.

#include "library/IFileSystemPlugins.h"
#include "library/metadata.h"
#include "shared/base/TForgetable.h"
#include "shared/base/TInterfacePair.h"
#include "shared/base/TPtr.h"
#include "shared/database/database.h"
#include "shared/filesystem/path.h"
#include "shared/oxil-library/FileSystemInterfaces.h"
#include "shared/oxil-library/IAsyncFileRegister.h"
#include "shared/oxil-library/ILibrarySliceRegistry.h"
#include "shared/oxil-library/IOsVolumeChangesSource.h"
#include "shared/oxil-library/TFileSystemItem.h"
#include "shared/oxil-library/TFileSystemNotifications.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TFileSystem : public TForgetable {
public:
    virtual void OpenInMemoryDatabase() = 0;
    virtual void SetFlagMember() = 0;
    // options: the TFileDatabase option bits; the trigger value and the stale percentage set up the
    // statistics trigger, which only the clean-up option asks for.
    virtual void OpenDatabase(const std::u16string &path, std::int32_t options, std::int32_t triggerValue,
                              std::int32_t stalePercentage) = 0;
    virtual bool IsDatabaseOpen() = 0;
    virtual void MarkDatabaseCorrupted() = 0;
    virtual std::shared_ptr<zorvant::database::Database> GetDatabase() = 0;
    // Also for a database marked corrupted.
    virtual std::u16string GetDatabasePath() = 0;
    // The source's registration of the notifications; null without a source.
    virtual TPtr<TForgetable> SetVolumeChangesSource(const TInterfacePair<IOsVolumeChangesSource> &source) = 0;
    virtual void AddObserver(TFileSystemObserver *observer) = 0;
    virtual void RemoveObserver(TFileSystemObserver *observer) = 0;
    virtual void FlushObservers() = 0;
    virtual std::optional<zorvant::oxil_library::Metadata> ReadMetadata(std::int32_t fileId) = 0;
    // The stored metadata and the file id; no metadata and 0 when the path is not in the library.
    virtual std::pair<std::optional<zorvant::oxil_library::Metadata>, std::int32_t>
    ReadFileRecordByPath(const zorvant::filesystem::path &path) = 0;
    virtual std::vector<std::int32_t> MetadataKeysForKeywTree(std::int32_t tree) = 0;
    virtual TInterfacePair<IFileSystemUpdate> GetUpdateInterface() = 0;
    virtual TInterfacePair<IFileSystemUpdate> GetUpdateInterface2() = 0;
    // The schema version of the open database, -1 without one.
    virtual std::int32_t DatabaseVersion() = 0;
    virtual bool CheckForRescanOnStart() = 0;
    virtual std::int32_t FindFileIdByPath(const zorvant::filesystem::path &path) = 0;
    virtual TFileSystemItem GetFileByPath(const zorvant::filesystem::path &path) = 0;
    virtual TFileSystemItem GetFile(std::int32_t fileId, bool checkExistence) = 0;
    virtual std::int32_t GetParentId(std::int32_t fileId) = 0;
    virtual std::vector<std::int32_t> GetPlaceAncestors(std::int32_t fileId) = 0;
    virtual TInterfacePair<IFolderProperties> GetFolderPropertiesInterface() = 0;
    virtual TInterfacePair<IFolderProperties> GetFolderPropertiesInterface2() = 0;
    virtual TInterfacePair<NFileSystemLibrary::ILibrary> GetLibraryInterface() = 0;
    virtual TInterfacePair<IFileSystemVisibility> GetVisibilityInterface() = 0;
    virtual TInterfacePair<IFileSystemRescan> GetRescanInterface() = 0;
    virtual TInterfacePair<IFileSystemImportExport> GetImportExportInterface() = 0;
    virtual TInterfacePair<IFileSystemPlugins> GetPluginsInterface() = 0;
    virtual TInterfacePair<ILibrarySliceRegistry> GetLibrarySliceRegistry() = 0;
    virtual void SetLibrarySliceRegistry(const TInterfacePair<ILibrarySliceRegistry> &registry) = 0;
    // Links the register's object weakly; an interface whose object is no TForgetable links none.
    virtual void SetAsyncFileRegister(const TInterfacePair<IAsyncFileRegister> &fileRegister) = 0;
    virtual void Analyze() = 0;
    virtual void DBStats() = 0;
    virtual bool AreDbStatsReady() = 0;
    virtual bool CleanupKeywordsAndAncestors(const zorvant::filesystem::path &userKeywordsFile) = 0;
    virtual void RemoveOutdatedFeatureValues() = 0;
    virtual void IncrementFeValuesUpdateCount() = 0;
};
