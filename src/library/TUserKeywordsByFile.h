#pragma once
// The user keyword paths of each entry, by file id.

#include "shared/base/TString.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

using TUserKeywordsByFile = std::unordered_map<std::int32_t, std::vector<TString>>;
