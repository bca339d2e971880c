#pragma once
// An entry's user data as a change set that reproduces its stored metadata on an empty entry.

#include "library/metadata_changes.h"
#include "shared/filesystem/path.h"

#include <cstdint>

struct TFileMetadataChanges {
    zorvant::filesystem::path mPath;
    std::int32_t mUseCount = 0;
    std::int32_t mColors = 0; // bit 0 cleared
    zorvant::oxil_library::MetadataChanges mChanges;
};
