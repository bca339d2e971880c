/*
 * Checks that the exact comparison accepts trees whose floats and doubles agree bit for bit, an
 * identical NaN included, and reports trees that differ only in the sign of a zero or in a NaN
 * against a number.
 */
#include "exact_tree_testing.h"

#include <gtest/gtest.h>

#include <limits>

namespace step_testing {
namespace {

TPtr<LAbstractNode> Holder(float single, double twice) {
    TPtr<LAbstractNode> node = Compound("Holder");
    node->AddNewCompoundMember("RemoteableFloat", "Gain")->AddFloat("Value", single);
    AddValue(*node, "Double", "Time", twice);
    return node;
}

TEST(ExactDifferenceOf, HoldsFloatsAndDoublesToTheirBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ExactDifferenceOf(*Holder(0.5f, 2.0), *Holder(0.5f, 2.0)), "");
    // NaN never equals itself as a number, but both sides hold the same bit pattern, so the exact
    // comparison finds no difference.
    EXPECT_EQ(ExactDifferenceOf(*Holder(nan, 2.0), *Holder(nan, 2.0)), "");
    // The node comparison lets these pass; the bits do not.
    EXPECT_EQ(DifferenceOf(*Holder(0.0f, 2.0), *Holder(-0.0f, 2.0)), "");
    EXPECT_EQ(ExactDifferenceOf(*Holder(0.0f, 2.0), *Holder(-0.0f, 2.0)),
              "bits: /Gain/Value 00000000 against /Gain/Value 80000000");
    EXPECT_NE(ExactDifferenceOf(*Holder(1.0f, 2.0), *Holder(nan, 2.0)), "");
    EXPECT_NE(ExactDifferenceOf(*Holder(1.0f, 0.0), *Holder(1.0f, -0.0)), "");
    EXPECT_NE(ExactDifferenceOf(*Holder(1.0f, 2.0), *Holder(2.0f, 2.0)), "");
}

} // namespace
} // namespace step_testing
