/*
 * Pins the byte format, rounding and hash of a versioned float vector. Encoding keeps the exact
 * floats and refuses some inputs, while the hash works on quantised values, so nearby vectors can
 * share a hash without sharing bytes.
 */
#include "library/float_vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorvant::oxil_library {
namespace {

TEST(FloatVector, EncodingIsLittleEndianVersionCountAndBits) {
    // Four bytes of signed version, eight of count, then four per float: 4 + 8 + 4 = 16 here.
    EXPECT_EQ(encodeFloatVector({3, {1.0f}}), (std::vector<uint8_t>{0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                                                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F}));
    // Elements are stored unquantised.
    EXPECT_EQ(encodeFloatVector({-1, {0.1f, -2.0f}}),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0xCD, 0xCC, 0xCC, 0x3D, 0x00, 0x00, 0x00, 0xC0}));
}

TEST(FloatVector, NoEncodingForEmptyOrNonFiniteValues) {
    EXPECT_FALSE(encodeFloatVector({3, {}}));
    EXPECT_FALSE(encodeFloatVector({3, {std::numeric_limits<float>::quiet_NaN()}}));
    // One non-finite element rejects the whole vector, even after a finite one.
    EXPECT_FALSE(encodeFloatVector({3, {1.0f, std::numeric_limits<float>::infinity()}}));
    EXPECT_FALSE(encodeFloatVector({3, {-std::numeric_limits<float>::infinity()}}));
}

// The step is 1/1024: 0.1f is 102.4 steps and becomes 102, while half a step becomes 1 where
// half-to-even would give 0.
TEST(FloatVector, QuantisationRoundsHalvesAwayFromZero) {
    const std::vector<std::pair<float, float>> cases = {
        {0.00048828125f, 0.0009765625f},
        {-0.00048828125f, -0.0009765625f},
        {0.0004f, 0.0f},
        {0.00146484375f, 0.001953125f},
        {1.5f, 1.5f},
        {0.1f, 102.0f / 1024.0f},
        {-0.0998f, -102.0f / 1024.0f},
    };
    for (const auto &[value, expected] : cases) {
        EXPECT_EQ(quantizeFeatureValue(value), expected) << value;
    }
    // -0.0f == 0.0f holds, so the table above cannot see a lost sign.
    EXPECT_TRUE(std::signbit(quantizeFeatureValue(-0.0f)));
    EXPECT_TRUE(std::signbit(quantizeFeatureValue(-0.0004f)));
}

TEST(FloatVector, HashIsTheStoredFormula) {
    EXPECT_EQ(hashFloatVector({1, {1.0f}}), 0x892d428ddbed4d9dull);
    EXPECT_EQ(hashFloatVector({-2, {1.0f, -0.5f}}), 0xdde429ff8ad0605bull);
    EXPECT_EQ(hashFloatVector({-1, {}}), 0xFFFFFFFFFFFFFFFFull);
}

TEST(FloatVector, HashIsEqualForValuesThatQuantiseAlike) {
    // 0.0998f is about 102.2 steps and 1 + 1/4096 is 1024.25, so they round like 0.1f and 1.0f.
    EXPECT_EQ(hashFloatVector({2, {0.1f, 1.0f}}), hashFloatVector({2, {0.0998f, 1.0f + 1.0f / 4096.0f}}));
    EXPECT_NE(hashFloatVector({2, {0.1f}}), hashFloatVector({2, {0.1f + 1.0f / 1024.0f}}));
    EXPECT_NE(hashFloatVector({2, {0.1f}}), hashFloatVector({3, {0.1f}}));
    EXPECT_NE(hashFloatVector({2, {0.1f, 0.2f}}), hashFloatVector({2, {0.2f, 0.1f}}));
}

} // namespace
} // namespace zorvant::oxil_library
