/*
 * Checks the table by its size, by sample pairs and by the range of its values, which must lie
 * between 0 and 69.
 */
#include "shared/base/ColorIndexMap.h"

#include <gtest/gtest.h>

TEST(ColorIndexMap, HoldsTheSixtyPairs) {
    EXPECT_EQ(kColorIndexMapV365.size(), 60u);
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 14}, {12, 14}, {1, 57}, {23, 57}, {38, 3}, {49, 3}, {22, 68}, {46, 68}, {47, 0}, {59, 13}, {11, 69},
    };
    for (const auto &[key, value] : cases)
        EXPECT_EQ(kColorIndexMapV365.at(key), value) << key;
    // The key just past the highest one sampled above is absent.
    EXPECT_EQ(kColorIndexMapV365.count(60), 0u);
    for (const auto &[key, value] : kColorIndexMapV365) {
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 70);
    }
}
