/*
 * Keeps one counted registry for the process and answers, by file type, which reader handles a
 * file. The free functions reach it through Instance, which creates it on first use;
 * SReadMetadataForFile works out a path's type, looks up the reader and returns what it reads. An
 * entry holds a count on its reader, so a registered reader lives at least as long as its entry.
 */
#include "shared/oxil-library/TMetadataReaderRegistry.h"

#include "shared/base/AFileTypes.h"
#include "shared/filesystem/operations.h"
#include "shared/oxil-library/FolderProperties.h"

#include <cstdlib>
#include <system_error>

namespace {

TPtr<TMetadataReaderRegistry> &RegistrySlot() {
    static TPtr<TMetadataReaderRegistry> slot;
    return slot;
}

// The last count goes at exit: the registry forgets, then releases its readers.
void ReleaseRegistrySlot() { RegistrySlot() = nullptr; }

} // namespace

TPtr<TMetadataReaderRegistry> &TMetadataReaderRegistry::CreateInstance() {
    TPtr<TMetadataReaderRegistry> &slot = RegistrySlot();
    // A further call would put an empty registry in the slot and drop the slot's count on the
    // earlier one.
    slot = new TMetadataReaderRegistry();
    return slot;
}

TMetadataReaderRegistry &TMetadataReaderRegistry::Instance() {
    // The slot's static is constructed inside CreateInstance, before atexit is called, so the
    // release handler runs before the slot's own destructor.
    [[maybe_unused]] static const bool created = [] {
        CreateInstance();
        std::atexit(&ReleaseRegistrySlot);
        return true;
    }();
    return *RegistrySlot();
}

void TMetadataReaderRegistry::RegisterReader(TMetadataReader *reader, std::int32_t fileType) {
    // TPtr's assignment takes the new reference before it releases the old one, so registering the
    // reader already held keeps it alive.
    mReaders[fileType] = reader;
}

TMetadataReader *TMetadataReaderRegistry::FindReader(std::int32_t fileType) {
    // Uses find, since operator[] would add a null entry for each unknown type.
    const auto entry = mReaders.find(fileType);
    return entry != mReaders.end() ? entry->second.Get() : nullptr;
}

std::int32_t TMetadataReaderRegistry::ReaderVersion(std::int32_t fileType) {
    TMetadataReader *reader = FindReader(fileType);
    return reader != nullptr ? reader->GetVersion() : 0;
}

void TMetadataReaderRegistry::Clear() {
    // Moved out first: a reader's Forget may look at the registry while it is released.
    std::map<std::int32_t, TPtr<TMetadataReader>> readers;
    // The old entries are released at the closing brace, when mReaders is already empty and
    // lookups give null.
    readers.swap(mReaders);
}

void SRegisterMetadataReader(TMetadataReader *reader, std::int32_t fileType) {
    TMetadataReaderRegistry::Instance().RegisterReader(reader, fileType);
}

std::int32_t SMetadataReaderVersion(std::int32_t fileType) {
    return TMetadataReaderRegistry::Instance().ReaderVersion(fileType);
}

TMetadataReader *SFindMetadataReader(std::int32_t fileType) {
    return TMetadataReaderRegistry::Instance().FindReader(fileType);
}

void SClearMetadataReaders() { TMetadataReaderRegistry::Instance().Clear(); }

zorvant::oxil_library::MetadataChanges SReadMetadataForFile(const zorvant::filesystem::path &path) {
    std::error_code error;
    // A failed query counts as no folder, so such a path is typed by its name.
    const bool isFolder = zorvant::filesystem::is_directory(path, error) && !error;
    const std::int32_t fileType = isFolder
                                      ? SFolderFileType(path)
                                      : static_cast<std::int32_t>(AFileTypes::FileTypeFromPathAllTypes(path.native()));
    if (TMetadataReader *reader = SFindMetadataReader(fileType))
        return reader->ReadMetadata(path);
    return {};
}
