#pragma once
// A virtual folder with its group and its patterns.

#include "shared/base/TString.h"

#include <cstdint>
#include <vector>

struct TVirtualFolderEntry {
    TString mName;
    std::int32_t mGroupId = 0;
    std::vector<TString> mPatterns;
};
