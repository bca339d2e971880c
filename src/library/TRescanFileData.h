#pragma once
// What the library remembers of one entry, for a rescan to hold against the disk.

#include "shared/base/TString.h"

#include <cstdint>
#include <optional>

struct TRescanFileData {
    TString mName;
    std::int32_t mFileId = 0;
    std::int32_t mPlaceId = 0;
    std::int64_t mModTime = 0;
    std::int64_t mSize = 0;
    std::int32_t mScannerVersion = 0;
    // A registry enumerator, 0 for a type the registry does not know.
    std::int32_t mFileType = 0;
    // The metadata was stored by the current version of the search row.
    bool mMetadataCurrent = false;
    // mod_date of 'Properties.cfg' in the entry's 'Zorvant Folder Info' child, 0 without one.
    std::int64_t mFolderInfoTime = 0;
    // Present for every entry that was found.
    std::optional<std::int32_t> mFlags;
    std::int32_t mColors = 0; // bit 0 cleared
    std::int32_t mFeatureVersion = 0;
};
