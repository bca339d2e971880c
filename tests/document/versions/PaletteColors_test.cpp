/*
 * Checks the mapping of the 16 old colour indexes onto palette indexes, and the lookup of an index
 * from a colour id.
 */
#include "document/versions/PaletteColors.h"

#include <gtest/gtest.h>

#include <vector>

namespace NDocumentVersions {
namespace {

TEST(SNearestPaletteColor, MapsEveryOldColour) {
    const std::vector<std::int32_t> expected{23, 23, 39, 38, 4, 28, 42, 19, 9, 22, 12, 1, 25, 26, 45, 42};
    for (std::int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(SNearestPaletteColor(i), expected[static_cast<std::size_t>(i)]) << i;
}

TEST(SNearestPaletteColor, AnIndexOutsideTheOldSetStaysAsItIs) {
    for (std::int32_t index : {-1, 16, 1000})
        EXPECT_EQ(SNearestPaletteColor(index), index);
}

TEST(SColorIdIndex, FindsBothRunsOfIds) {
    struct Case {
        std::int32_t id;
        std::int32_t index;
    };
    // Ids 140 to 199 give 0 to 59, and ids 278 to 287 carry on with 60 to 69; the ids just outside
    // either run give -1.
    for (const Case &c : std::vector<Case>{
             {140, 0}, {199, 59}, {278, 60}, {287, 69}, {139, -1}, {200, -1}, {277, -1}, {288, -1}, {5, -1}})
        EXPECT_EQ(SColorIdIndex(c.id), c.index) << c.id;
}

} // namespace
} // namespace NDocumentVersions
