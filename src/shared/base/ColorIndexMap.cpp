/*
 * Builds a constant lookup table from old to new colour indices during static initialization, so
 * initializers in other source files must not rely on it.
 */
#include "shared/base/ColorIndexMap.h"

#include <utility>

namespace {

std::unordered_map<std::int32_t, std::int32_t> SMakeColorIndexMap() {
    // The position is the old index: 37 becomes 17. Old 0 and 12 both become 14, so the mapping
    // cannot be reversed.
    static constexpr std::int32_t kNewIndex[60] = {
        14, 57, 2,  60, 61, 62, 23, 64, 65, 66, // 0-9
        55, 69, 14, 45, 46, 47, 19, 20, 22, 9,  // 10-19
        24, 67, 68, 57, 15, 4,  18, 5,  6,  7,  // 20-29
        21, 8,  10, 39, 25, 26, 1,  17, 3,  59, // 30-39
        30, 34, 48, 49, 50, 42, 68, 0,  29, 3,  // 40-49
        32, 33, 41, 35, 36, 37, 38, 27, 40, 13, // 50-59
    };
    std::unordered_map<std::int32_t, std::int32_t> map(16);
    map.max_load_factor(1.0f);
    for (std::int32_t key = 0; key < 60; ++key)
        map.emplace(key, kNewIndex[key]);
    return map;
}

} // namespace

const std::unordered_map<std::int32_t, std::int32_t> kColorIndexMapV365 = SMakeColorIndexMap();
