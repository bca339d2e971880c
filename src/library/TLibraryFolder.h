#pragma once
// A place: a library root folder with its kind (-1: not to be registered).

#include "shared/base/TString.h"

#include <cstdint>

struct TLibraryFolder {
    std::int32_t mFileId = 0;
    std::int32_t mFolderKind = 0;
    TString mName;
};
