#pragma once
// What the library stores of a file found by its path.

#include "library/metadata.h"
#include "shared/filesystem/path.h"

#include <cstdint>
#include <optional>

struct TStoredFileRecord {
    std::optional<zorvant::oxil_library::Metadata> mMetadata;
    zorvant::filesystem::path mPath;
    std::int64_t mModTime = 0; // seconds
    std::int64_t mSize = 0;
    std::int32_t mFileType = 0; // the stored file-type code
    std::int32_t mFileId = 0;
};
