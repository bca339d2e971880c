#pragma once
// The colour index map that the document translation of version 365 renumbers colours with
// (document/versions/VersionSteps65And365.cpp): old index (0 to 59) to new index, made at start-up.

#include <cstdint>
#include <unordered_map>

extern const std::unordered_map<std::int32_t, std::int32_t> kColorIndexMapV365;
