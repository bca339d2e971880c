#pragma once
// The metadata reader of the six folder types: a folder's metadata is its properties (from its
// folder-info file, through the front end's folder-properties interface), and the application's own
// controller-script folders are marked as built-in content.

#include "shared/oxil-library/TMetadataReaderRegistry.h"

class TFolderMetadataReader final : public TMetadataReader {
public:
    // Raising it makes the library read every folder again.
    std::int32_t GetVersion() override { return 8; }
    // Never throws a TException: a failure is logged and the changes read so far are kept.
    zorvant::oxil_library::MetadataChanges ReadMetadata(const zorvant::filesystem::path &path) override;
};

// Registers one reader for the folder types 71, 73, 72, 76, 75 and 74, in that order.
void SRegisterFolderMetadataReader();
