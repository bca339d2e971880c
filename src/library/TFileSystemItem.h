#pragma once
// A library entry as a file on disk: what the library's lookups by id or path answer. The empty item
// (empty path, zeros) means that there is no such file.

#include "shared/base/AFileTypes.h"
#include "shared/filesystem/path.h"

#include <cstdint>

struct TFileSystemItem {
    zorvant::filesystem::path mPath;
    std::int32_t mModificationTime = 0; // seconds
    std::int64_t mSize = 0;
    AFileTypes::TFileType mFileType = 0;

    bool IsEmpty() const { return mPath.empty(); }
};
