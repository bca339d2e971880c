#pragma once
// The interfaces that the library front end (LFileSystem) implements beside its main operations
// and hands out as counted pairs. The plug-in interface (library/IFileSystemPlugins.h) is the one
// the scanner works through; of the others this program uses only what is declared here. The
// host's browser, rescans and exports use the rest of them.

#include "shared/filesystem/path.h"
#include "shared/oxil-library/FolderProperties.h"
#include "library/metadata_changes.h"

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

class IFileSystemRescan {
    // The host's browser rescans and collects unused entries through this interface.
protected:
    ~IFileSystemRescan() = default;
};

class IFileSystemUpdate {
public:
    // Stores the metadata of a saved document file: handed to the asynchronous file register when
    // one is linked, else stored at once.
    virtual void UpdateAsyncA(const zorvant::filesystem::path &path,
                              const zorvant::oxil_library::MetadataChanges &changes) = 0;

protected:
    ~IFileSystemUpdate() = default;
};

class IFileSystemVisibility {
    // The host's browser shows and hides entries through this interface.
protected:
    ~IFileSystemVisibility() = default;
};
