/*
 * Checks a hash map keyed by names: its growth, choice of bucket, handling of collisions and order
 * of entries. Insert reports whether the name was new, and Find gives a pointer to the value, or
 * null for an unknown name.
 */
#include "document/TNameHashMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TNameHashMap, StartsWithEightBucketsAndDoublesToKeepTheLoadAtMostOne) {
    TNameHashMap<int> map;
    EXPECT_EQ(map.BucketCount(), 8);
    // Eight entries in eight buckets are a load of exactly one, which is still allowed; the ninth
    // doubles the table to 16.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(map.Insert(TString::FromInt(i), i));
    EXPECT_EQ(map.BucketCount(), 8);
    ASSERT_TRUE(map.Insert(TString("8"), 8));
    EXPECT_EQ(map.BucketCount(), 16);
    // Every name is still found after the rehash.
    for (int i = 0; i <= 8; ++i) {
        const int *value = map.Find(TString::FromInt(i));
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(*value, i);
    }
}

TEST(TNameHashMap, TheBucketIsTheNameHashMaskedByTheBucketCount) {
    const TNameHashMap<int> map;
    // "Ab": ((0 * 2) ^ 0x41) * 2 ^ 0x62 = 0xe0, bucket 0; "Ac" differs in the last bit, bucket 1.
    EXPECT_EQ(map.BucketOf(TString("Ab")), 0u);
    EXPECT_EQ(map.BucketOf(TString("Ac")), 1u);
    // The mask is 8 - 1 = 7, as an empty map has its first eight buckets.
    EXPECT_EQ(map.BucketOf(TString("Float")), TString("Float").Hash() & 7u);
}

TEST(TNameHashMap, NamesCollidingInABucketAreToldApartExactly) {
    TNameHashMap<int> map;
    const std::vector<std::string> names = {"A", "I", "Q", "Y"}; // 0x41, 0x49, 0x51, 0x59: all bucket 1
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(map.BucketOf(TString(names[i].c_str())), 1u);
        ASSERT_TRUE(map.Insert(TString(names[i].c_str()), static_cast<int>(i)));
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(*map.Find(TString(names[i].c_str())), static_cast<int>(i));
    // 0x61 also falls into bucket 1, so only the exact comparison of names turns it away.
    EXPECT_EQ(map.Find(TString("a")), nullptr);
    EXPECT_EQ(map.Find(TString("")), nullptr);
}

TEST(TNameHashMap, ADuplicateNameIsRefusedAndTheEntriesKeepInsertionOrder) {
    TNameHashMap<int> map;
    ASSERT_TRUE(map.Insert(TString("Int"), 17));
    ASSERT_TRUE(map.Insert(TString("Bool"), 16));
    // The refused insert neither replaces the value 17 nor adds an entry.
    EXPECT_FALSE(map.Insert(TString("Int"), 99));
    EXPECT_EQ(*map.Find(TString("Int")), 17);
    ASSERT_EQ(map.Size(), 2);
    EXPECT_EQ(map.Entries()[0].mName.ToStdString(), "Int");
    EXPECT_EQ(map.Entries()[1].mName.ToStdString(), "Bool");
}

} // namespace
