/*
 * Fixes the exact output of the text helpers: placeholder filling, byte sizes, quotients, small
 * checks and conversion to narrow strings. A formatter collects arguments in call order, and
 * SFormat then puts them into the pattern by number. The expected strings double as the
 * specification of rounding and of malformed patterns.
 */
#include "shared/base/SFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Converting to std::string lets a failed comparison print readable text.
std::string Utf8(const TString &text) { return text.ToStdString(); }

} // namespace

TEST(SFormat, FillsPlaceholdersFromTheChain) {
    EXPECT_EQ(Utf8(SFormat(TFormatter("$1::$2").Arg("AFile").Arg("sErrorRead"))), "AFile::sErrorRead");
    EXPECT_EQ(Utf8(SFormat(TFormatter("(Logged $1 times) $2").Arg(100).Arg(TString("disk full")))),
              "(Logged 100 times) disk full");
    // One argument serves every placeholder with its number.
    EXPECT_EQ(Utf8(SFormat(TFormatter("$1 $1 $1").Arg(-7))), "-7 -7 -7");
    EXPECT_EQ(Utf8(SFormat(TFormatter(TString(u"\u00e9$1")).Arg(TString(u"\u00fc")))), "\u00e9\u00fc");
}

TEST(SFormat, PlaceholderEdgeCases) {
    struct Case {
        const char *format;
        // Added in order, so the first becomes $1. A placeholder has a single digit: $10 with the
        // argument A gives A0.
        std::vector<const char *> arguments;
        const char *expected;
    };
    const Case cases[] = {
        {"$2", {"A", "B"}, "B"}, {"$2", {"A"}, "$2"}, // a missing argument leaves its placeholder as it was
        {"$9", {}, "$9"},        {"$$", {}, "$"},        {"$$1", {"A"}, "$1"}, // the dollar sign, then the plain digit
        {"$0", {"A"}, "$0"},     {"$10", {"A"}, "A0"},   {"$x and $", {"A"}, "$x and $"},
        {"", {"A"}, ""},         {"plain", {}, "plain"}, {"$1", {""}, ""},
    };
    for (const Case &c : cases) {
        // Arguments are added to a named formatter in a loop, so Arg must change the object itself
        // and not only its return value.
        TFormatter formatter(c.format);
        for (const char *argument : c.arguments)
            formatter.Arg(argument);
        EXPECT_EQ(Utf8(SFormat(formatter)), c.expected) << c.format;
    }
}

TEST(SFormat, CountsTheHighestPlaceholderNumber) {
    EXPECT_EQ(TFormatter("$1 $1 $1").NumPlaceholders(), 1);
    // The highest number counts, not the number of placeholders, so $3 and $1 give 3 although $2
    // is missing.
    EXPECT_EQ(TFormatter("$3 $1 $$").NumPlaceholders(), 3);
    EXPECT_EQ(TFormatter("$$ $0").NumPlaceholders(), 0);
    const TFormatter formatter = TFormatter("a$$b$2").Arg("x");
    EXPECT_EQ(formatter.NumArguments(), 1);
    ASSERT_EQ(formatter.Placeholders().size(), 2u);
    // In a$$b$2 the escaped dollar starts at index 1 and is recorded with the argument -1; $2
    // starts at index 4.
    EXPECT_EQ(formatter.Placeholders()[0].mPosition, 1);
    EXPECT_EQ(formatter.Placeholders()[0].mArgument, -1);
    EXPECT_EQ(formatter.Placeholders()[1].mPosition, 4);
    EXPECT_EQ(formatter.Placeholders()[1].mArgument, 2);
}

TEST(SFormat, ByteSizes) {
    // Units are decimal and chosen before rounding, so 999999 stays in KB and shows as 1000 KB. KB
    // begins at 500, MB and GB at their exact power of ten, but TB only above it.
    const std::pair<std::uint64_t, const char *> cases[] = {
        {0, "0 Bytes"},          {499, "499 Bytes"},
        {500, "0.5 KB"},         {999, "1 KB"},
        {1000, "1 KB"},          {1500, "2 KB"},
        {999999, "1000 KB"},     {1000000, "1 MB"},
        {1536000, "1.5 MB"},     {999999999, "1000 MB"},
        {1000000000, "1 GB"},    {1000000000000, "1000 GB"},
        {1000000000001, "1 TB"}, {2500000000000, "2.5 TB"},
    };
    for (const auto &[n, expected] : cases)
        EXPECT_EQ(Utf8(SFormatByteSize(n)), expected) << n;
}

TEST(SFormat, Quotients) {
    EXPECT_EQ(Utf8(SFormatQuotient(1999, 1000)), "2");
    // One decimal, with halves rounded up: 1.05 gives 1.1. A zero decimal is dropped, so 1.04
    // gives 1.
    EXPECT_EQ(Utf8(SFormatQuotient(1050, 1000)), "1.1");
    EXPECT_EQ(Utf8(SFormatQuotient(1000, 1000)), "1");
    EXPECT_EQ(Utf8(SFormatQuotient(1040, 1000)), "1");
    EXPECT_EQ(Utf8(SFormatQuotient(7, 2)), "3.5");
}

TEST(SFormat, SmallTextUtilities) {
    EXPECT_EQ(Utf8(SUrlEncodeSpaces(TString("a b  c"))), "a%20b%20%20c");
    EXPECT_EQ(Utf8(SUrlEncodeSpaces(TString("a+b"))), "a+b");

    EXPECT_TRUE(SIsAllHexDigits(TString("")));
    EXPECT_TRUE(SIsAllHexDigits(TString("09afAF")));
    EXPECT_FALSE(SIsAllHexDigits(TString("0x1")));
    EXPECT_FALSE(SIsAllHexDigits(TString("g")));

    EXPECT_TRUE(SContainsLinkMarker(TString("see $Link here")));
    EXPECT_FALSE(SContainsLinkMarker(TString("see $link here")));
}

TEST(SFormat, NarrowStringByEncoding) {
    const TString text(u"a\u00e9\u20ac");
    EXPECT_EQ(SToNarrowString(text, 1).View(), "a\u00e9\u20ac");
    EXPECT_EQ(SToNarrowString(text, 0).View(), "a\u00e9\u20ac"); // the 8-bit code page is UTF-8 here
    // Encoding 2 keeps the low byte of each unit, so 0x20AC becomes 0xAC. ByteSize is 4, one more
    // than the three bytes in the view.
    EXPECT_EQ(SToNarrowString(text, 2).View(), std::string("a\xe9\xac"));
    EXPECT_EQ(SToNarrowString(text, 2).ByteSize(), 4);
    EXPECT_EQ(SToNarrowString(text, 3).ByteSize(), 1);
}
