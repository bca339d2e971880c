#pragma once
// An entry that a cloud-managed file refers to under a metadata key.

#include "library/metadata_keys.h"
#include "shared/filesystem/path.h"

struct TCloudReference {
    zorvant::filesystem::path mPath;
    zorvant::oxil_library::MetadataKeyId mKey = zorvant::oxil_library::kPlaceholderKeyId;
};
