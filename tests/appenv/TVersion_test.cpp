/*
 * Checks how version texts are parsed, how versions are ordered and which letters name a
 * pre-release. A text needs at least a major and a minor number; after the optional patch and
 * pre-release parts, one blank separates free trailing text. The parsed fields then decide the
 * order, with the trailing text as the last criterion.
 */
#include "appenv/TVersion.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TVersion, ParsesNumbersPreReleaseAndTrailingText) {
    struct Case {
        const char *text;
        bool valid;
        int32_t major, minor, patch, preRelease;
        TVersion::EPreReleaseKind kind;
        std::string trailing;
    };
    constexpr int32_t u = TVersion::kUnset;
    // A missing patch number reads as 0. A single blank is consumed as the separator, so two
    // blanks before x leave " x" as trailing text. Invalid texts leave the numbers unset.
    const std::vector<Case> cases{
        {"12.0", true, 12, 0, 0, 0, TVersion::kRelease, ""},
        {"12.0.10", true, 12, 0, 10, 0, TVersion::kRelease, ""},
        {"12.0.10d7", true, 12, 0, 10, 7, TVersion::kPreReleaseD, ""},
        {"11.3b5 Extra", true, 11, 3, 0, 5, TVersion::kPreReleaseB, "Extra"},
        {"12.0.10 ", true, 12, 0, 10, 0, TVersion::kRelease, ""},
        {"12.0.10  x", true, 12, 0, 10, 0, TVersion::kRelease, " x"},
        {"12", false, u, u, u, u, TVersion::kNone, ""},
        {"x12.0", false, u, u, u, u, TVersion::kNone, ""},
        {"12.0c1", false, u, u, u, u, TVersion::kNone, ""},
    };
    for (const auto &c : cases) {
        const TVersion v(c.text);
        EXPECT_EQ(v.IsValid(), c.valid) << c.text;
        // The text is kept as given even when it cannot be parsed.
        EXPECT_EQ(v.GetText(), c.text);
        EXPECT_EQ(v.GetMajor(), c.major) << c.text;
        EXPECT_EQ(v.GetMinor(), c.minor) << c.text;
        EXPECT_EQ(v.GetPatch(), c.patch) << c.text;
        EXPECT_EQ(v.GetPreReleaseNumber(), c.preRelease) << c.text;
        EXPECT_EQ(v.GetPreReleaseKind(), c.kind) << c.text;
        EXPECT_EQ(v.GetTrailingText(), c.trailing) << c.text;
    }
}

TEST(TVersion, NumberBeyond32BitsGivesTheEmptyVersion) {
    // The major number exceeds 32 bits. Unlike other invalid input, this also loses the text, so
    // the result equals a version without any content.
    const TVersion v("12345678901.0");
    EXPECT_FALSE(v.IsValid());
    EXPECT_EQ(v.GetText(), "");
    EXPECT_EQ(v.GetMajor(), TVersion::kUnset);
    EXPECT_EQ(v.GetPreReleaseKind(), TVersion::kNone);
}

TEST(TVersion, TotalOrder) {
    // Each is less than the next.
    const std::vector<const char *> ascending{"x",      "11.9", "12.0a1", "12.0b1", "12.0b2",
                                              "12.0d3", "12.0", "12.0 a", "12.0 b", "12.0.1"};
    // Neighbours are compared in both directions. An invalid version comes first, pre-releases a,
    // b and d precede the release, and trailing text ranks above none but below the next patch.
    for (size_t i = 0; i + 1 < ascending.size(); ++i) {
        const TVersion a(ascending[i]), b(ascending[i + 1]);
        EXPECT_TRUE(a < b) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_FALSE(b < a) << ascending[i + 1] << " < " << ascending[i];
        EXPECT_TRUE(a <= b);
        EXPECT_FALSE(a == b);
    }
    EXPECT_TRUE(TVersion("12.0") == TVersion("12.0.0"));
    EXPECT_TRUE(TVersion("12.0") <= TVersion("12.0.0"));
}

TEST(TVersion, PreReleaseKindOfALetter) {
    // Code 0 means that no letter followed the numbers, which makes a release; an unknown letter
    // such as c gives kNone instead.
    EXPECT_EQ(TVersion::SPreReleaseKindOf(0), TVersion::kRelease);
    EXPECT_EQ(TVersion::SPreReleaseKindOf(u'a'), TVersion::kPreReleaseA);
    EXPECT_EQ(TVersion::SPreReleaseKindOf(u'b'), TVersion::kPreReleaseB);
    EXPECT_EQ(TVersion::SPreReleaseKindOf(u'd'), TVersion::kPreReleaseD);
    EXPECT_EQ(TVersion::SPreReleaseKindOf(u'c'), TVersion::kNone);
}
