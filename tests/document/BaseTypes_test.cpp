/*
 * Pins the base-type table in both directions, from name to id and back, along with what a miss
 * gives. The range test and the simple-type test work on ids alone, so they can accept or reject
 * an id whether or not it has a name. The last test ties C++ value types to the same rows.
 */
#include "document/BaseTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BaseTypes, EveryRowMapsItsNameToItsIdAndBack) {
    const std::vector<std::pair<std::string, std::int32_t>> rows = {
        {"Bool", 16},    {"Int", 17},      {"Float", 18},   {"Char", 19},     {"String", 20},     {"Point", 21},
        {"Rect", 22},    {"Double", 23},   {"Int64", 24},   {"ClassId", 32},  {"Array8", 48},     {"ArrayU8", 49},
        {"Array16", 50}, {"ArrayU16", 51}, {"Array32", 53}, {"ArrayU32", 54}, {"ArrayFloat", 64}, {"ArrayBool", 80}};
    // The loop below sees just the rows listed here, so the size check is what catches a row added
    // to the table alone.
    ASSERT_EQ(SBaseTypes().Size(), 18);
    for (const auto &[name, id] : rows) {
        EXPECT_EQ(SBaseTypeId(TString(name.c_str())), id) << name;
        EXPECT_EQ(SBaseTypeName(id).ToStdString(), name) << id;
    }
}

TEST(BaseTypes, UnknownNamesAndIdsGiveZeroAndTheEmptyName) {
    // The match is exact: "arraybool" differs from its row in case and "Float " by a trailing
    // blank, and both give 0.
    for (const char *name : {"arraybool", "", "Float ", "Compound", "Array"})
        EXPECT_EQ(SBaseTypeId(TString(name)), 0) << name;
    // 52 falls in the gap between ArrayU16 (51) and Array32 (53).
    for (const std::int32_t id : {52, 0, 15, 127, 128, -1})
        EXPECT_TRUE(SBaseTypeName(id).IsEmpty()) << id;
}

TEST(BaseTypes, TheBaseTypeRangeIncludesUnassignedIds) {
    // The range is 16 to 127 inclusive, so 52 passes here although its name lookup comes back
    // empty.
    const std::vector<std::pair<std::int32_t, bool>> cases = {{0, false},  {15, false},  {16, true},  {52, true},
                                                              {127, true}, {128, false}, {-16, false}};
    for (const auto &[id, expected] : cases)
        EXPECT_EQ(SIsBaseTypeId(id), expected) << id;
}

TEST(BaseTypes, OnlyTheSevenSimpleTypesAreSimple) {
    std::vector<std::int32_t> simple;
    // The sweep runs past both ends of the range; Point (21) and Rect (22) are the ids missing
    // from the run 16 to 24.
    for (std::int32_t id = -1; id <= 130; ++id)
        if (SIsSimpleBaseTypeId(id))
            simple.push_back(id);
    EXPECT_EQ(simple, (std::vector<std::int32_t>{16, 17, 18, 19, 20, 23, 24}));
}

TEST(BaseTypes, TheClassIdOfAValueTypeIsItsRow) {
    const std::vector<std::pair<TClassId, TClassId>> cases = {
        {SBaseTypeClassId<float>(), TClassId(18, TString("Float"))},
        {SBaseTypeClassId<TArray<bool>>(), TClassId(80, TString("ArrayBool"))},
        {SBaseTypeClassId<long long>(), TClassId(24, TString("Int64"))},
        {SBaseTypeClassId<char16_t>(), TClassId(19, TString("Char"))},
        {SBaseTypeClassId<TBasicRect<int>>(), TClassId(22, TString("Rect"))},
        {SBaseTypeClassId<TClassId>(), TClassId(32, TString("ClassId"))},
        {SBaseTypeClassId<TArray<unsigned int>>(), TClassId(54, TString("ArrayU32"))},
    };
    for (const auto &[actual, expected] : cases)
        EXPECT_TRUE(actual == expected) << expected.Name().ToStdString();
}

} // namespace
