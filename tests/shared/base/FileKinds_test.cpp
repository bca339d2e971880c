/*
 * Pins the file-kind sets to their exact bit patterns, so a change to a listed set shows up as a
 * changed 64-bit word. The first test compares both halves of each mask, the second asks one set
 * about single types on both sides of the word boundary, and the third looks categories up by
 * label and compares their masks with the named sets.
 */
#include "shared/base/FileKinds.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FileKinds, SetsHoldTheirValues) {
    struct Case {
        const char *name;
        TFileTypeMask set;
        // A type number is a bit position: 0 to 63 in the low word, from 64 on in the high word.
        // kSampleAndMidiKinds differs from kSampleKinds only in bit 5 (0x3e against 0x1e).
        uint64_t low;
        uint64_t high;
    };
    const Case cases[] = {
        {"kKindsBase", kKindsBase, 0x1041001f18000008, 0},
        {"kKindsBaseAndVideo", kKindsBaseAndVideo, 0x3947e01f18000008, 0},
        {"kSampleKinds", kSampleKinds, 0x3947e01f1800001e, 0x20},
        {"kSampleAndMidiKinds", kSampleAndMidiKinds, 0x3947e01f1800003e, 0x20},
        {"kMediaKinds", kMediaKinds, 0x394fe01f1800001e, 0x20},
        {"kKindsSet6", kKindsSet6, 0x3800, 0},
        {"kKindsSet7", kKindsSet7, 0x4030000, 0x10},
        {"kKindsSet8", kKindsSet8, 0x3947e01f1800403e, 0x20},
        {"kKindsSet9", kKindsSet9, 0x3843e01f1800001e, 0x20},
        {"kKindsSet10", kKindsSet10, 0x3843e01f1800001e, 0x20},
        {"kLibraryIndexedKinds", kLibraryIndexedKinds, 0x994fff9f8f43fdfe, 0x58},
        {"kKindsSet12", kKindsSet12, 0x384be01f1803001e, 0x220},
        {"kKindsSet13", kKindsSet13, 0x80001f808403f820, 0x50},
        {"kKindsSet14", kKindsSet14, 0xb94fff9f9c03f83e, 0x70},
        {"kKindsSet15", kKindsSet15, 0x708030006, 0},
        {"kKindsSet16", kKindsSet16, 0x3947e01f1800001e, 0x20},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.set.mLow, c.low) << c.name;
        EXPECT_EQ(c.set.mHigh, c.high) << c.name;
    }
}

TEST(FileKinds, LibraryIndexedKindsMembership) {
    // The high word of this set is 0x58, bits 3, 4 and 6, hence types 67, 68 and 70.
    for (const AFileTypes::TFileType type : {1, 2, 5, 22, 68, 67, 70})
        EXPECT_TRUE(kLibraryIndexedKinds.Contains(type)) << type;
    for (const AFileTypes::TFileType type : {0, 64, 65, 66, 69, 71})
        EXPECT_FALSE(kLibraryIndexedKinds.Contains(type)) << type;
}

TEST(FileKinds, CategoryTableCopiesItsFourSets) {
    const auto categories = SFileKindCategories();
    const auto find = [&](const char *name) {
        for (const TFileKindCategory &category : categories)
            if (std::strcmp(category.mName, name) == 0)
                return category.mKinds;
        ADD_FAILURE() << name;
        // ADD_FAILURE records the miss without leaving the lambda, so a mask still has to be
        // returned.
        return TFileTypeMask{};
    };
    EXPECT_EQ(find("All"), TFileTypeMask::All());
    EXPECT_EQ(find("Sample"), kSampleKinds);
    EXPECT_EQ(find("Sample/Midi"), kSampleAndMidiKinds);
    EXPECT_EQ(find("Media"), kMediaKinds);
    // The entry after Graphic is found by its position; stopping one short of the end keeps i + 1
    // in range.
    for (size_t i = 0; i + 1 < categories.size(); ++i)
        if (std::strcmp(categories[i].mName, "Graphic") == 0) {
            EXPECT_EQ(categories[i + 1].mKinds, kKindsSet6);
        }
}
