#pragma once
// Metadata readers, one per file type, and the process-wide registry that maps each file type to its
// reader. The entry point registers the VST3 preset reader at start-up, the application environment
// the folder reader, and the orderly exit clears the registry (SClearMetadataReaders).
//
// The registry is changed on the main thread only, at start-up and exit; its counts are the
// framework's plain counts.

#include "library/metadata_changes.h"
#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/filesystem/path.h"

#include <cstdint>
#include <map>

class TMetadataReader : public TForgetable {
public:
    // Stored with the metadata: a new version makes the library read the reader's files again.
    virtual std::int32_t GetVersion() = 0;
    virtual zorvant::oxil_library::MetadataChanges ReadMetadata(const zorvant::filesystem::path &path) = 0;
};

class IMetadataReaderRegistry {
public:
    virtual ~IMetadataReaderRegistry() = default;
    virtual TMetadataReader *FindReader(std::int32_t fileType) = 0;
    // 0 without a reader.
    virtual std::int32_t ReaderVersion(std::int32_t fileType) = 0;
};

class TMetadataReaderRegistry : public TForgetable, public IMetadataReaderRegistry {
public:
    // Created on first use (thread-safe); the process-wide slot is released at process exit.
    static TMetadataReaderRegistry &Instance();
    // Allocates the registry and stores it in the process-wide slot, which counts it; returns the
    // slot. Instance calls it once.
    static TPtr<TMetadataReaderRegistry> &CreateInstance();

    // Registers or replaces the type's reader. A null reader leaves an entry whose lookups give null.
    void RegisterReader(TMetadataReader *reader, std::int32_t fileType);
    TMetadataReader *FindReader(std::int32_t fileType) override;
    std::int32_t ReaderVersion(std::int32_t fileType) override;
    // Releases every reader.
    void Clear();

private:
    std::map<std::int32_t, TPtr<TMetadataReader>> mReaders;
};

void SRegisterMetadataReader(TMetadataReader *reader, std::int32_t fileType);
std::int32_t SMetadataReaderVersion(std::int32_t fileType);
TMetadataReader *SFindMetadataReader(std::int32_t fileType);
void SClearMetadataReaders();

// The changes the registered reader of the path's type reads: a folder is typed by SFolderFileType,
// anything else (also a path that does not exist) by its name. Empty without a reader.
zorvant::oxil_library::MetadataChanges SReadMetadataForFile(const zorvant::filesystem::path &path);
