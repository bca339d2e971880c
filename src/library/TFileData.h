#pragma once
// The records in which the library's file, pack and export queries hand over their rows. Copies share
// the strings' counted buffers; the records own nothing else.

#include "library/LibraryTypeIds.h"
#include "library/TUrl.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <set>
#include <string>

// The feature-extraction version whose values the sound analysis keeps.
inline constexpr std::int32_t KCurrentFeatureVersion = 15;

// One file, folder, device or preset as the browser lists it.
struct TFileData {
    TString mName;
    std::int32_t mFileId = 0;
    std::int32_t mModDate = 0; // seconds
    std::int64_t mFileSize = 0;
    std::int32_t mUseCount = 0;
    std::int32_t mPlaceId = 0;
    TString mPlaceName;
    std::int32_t mFileType = static_cast<std::int32_t>(KNoFileTypeId);
    std::int32_t mSubtype = 0;
    // The "device-path" value; plug-in rows only.
    TString mDevicePath;
    TString mDeviceId;
    std::int32_t mColors = 0; // bit 0 always cleared
    std::int32_t mDeviceType = 0;
    TString mEditSource;
    std::int32_t mEditDate = 0; // seconds
    bool mIsSynced = false;
    bool mIsDirectMatch = false;
    bool mHasFeatures = false;
    bool mIsCurrentFeVersion = false;
    TString mFileTypeShortName;
};

// One pack as the pack view lists it, gathered from one row per metadata value.
struct TPackRecord {
    std::int32_t mFileId = 0;
    TString mPackUniqueId;
    // The file name unless the pack has a display name.
    TString mName;
    TString mSourceVendor;
    TString mAnnotation;
    TString mPackVersion;
    std::int32_t mFileType = 0;
    std::int64_t mDownloadSize = 0;
    std::int64_t mInstallationSize = 0;
    TUrl mDownloadUrl;
    TUrl mPageUrl;
    bool mIsDirectMatch = false;
};

// One file of an import or export batch with its keyword values.
struct TExportData {
    std::int32_t mFileId = 0;
    std::int32_t mParentId = 0;
    std::int32_t mPlaceId = 0;
    std::int32_t mFolderKind = -1;
    std::int32_t mFileType = static_cast<std::int32_t>(KNoFileTypeId);
    std::int32_t mColors = 0; // bit 0 always cleared
    std::string mName;        // UTF-8
    std::set<TString> mKeywords;
    std::set<TString> mUserKeywords;
};

struct TIdColorRow {
    std::int32_t mId = 0;
    std::int32_t mColors = 0; // bit 0 always cleared
    std::int32_t mValue = 0;  // the third column as read
};

// The use count and colours of a file's user-data row.
struct TFileUsage {
    std::int32_t mUseCount = 0;
    std::int32_t mColors = 0; // bit 0 always cleared
};
