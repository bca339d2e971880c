#pragma once
// The user keywords of each entry before and after a keyword rename, by file id.

#include "shared/base/TString.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

struct TUserKeywordRename {
    std::vector<TString> mOld;
    std::vector<TString> mNew;
};
using TKeywordRenames = std::unordered_map<std::int32_t, TUserKeywordRename>;
