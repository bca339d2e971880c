/*
 * Pins down two things: the simple case mapping of single code points and whole strings, and the
 * natural-order comparison that ignores case and reads digit runs as numbers. Most tests walk a
 * table of inputs with their exact results, including malformed UTF-8 and UTF-16, where the
 * handling of broken input is part of the expected behaviour. The function objects and the
 * collation entry point are checked next to the plain functions, since they must give the same
 * order.
 */
#include "shared/string/case_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zorvant::string {
namespace {

// Sweeps the whole code space, surrogates included, and adds 1 for each code point that changes.
// An altered mapping table moves a total even if no case below names the code point. The totals
// need not agree, as some mappings go one way only: U+01C5 lowers to U+01C6 but is its own upper
// form.
TEST(CaseMapping, MapsExactlyTheFixedNumberOfCodePoints) {
    uint32_t lower = 0;
    uint32_t upper = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        lower += to_lower(c) != c;
        upper += to_upper(c) != c;
    }
    EXPECT_EQ(lower, 1276u);
    EXPECT_EQ(upper, 1271u);
}

TEST(CaseMapping, SingleCodePoints) {
    struct Case {
        char32_t c;
        char32_t lower;
        char32_t upper;
    };
    // Where a row's lower or upper equals its input, the code point must come back unchanged. The
    // last two rows lie above U+10FFFF: values outside Unicode pass through rather than being
    // replaced or used as a table index.
    const std::vector<Case> cases = {
        {U'A', U'a', U'A'},
        {U'z', U'z', U'Z'},
        {U'@', U'@', U'@'},
        {0x00C0, 0x00E0, 0x00C0},
        {0x00FF, 0x00FF, 0x0178},
        {0x0178, 0x00FF, 0x0178},
        {0x0100, 0x0101, 0x0100}, // alternating pairs of Latin Extended-A
        {0x0101, 0x0101, 0x0100},
        {0x00DF, 0x00DF, 0x1E9E}, // the sharp s gains its capital
        {0x1E9E, 0x00DF, 0x1E9E},
        {0x0131, 0x0131, 0x0131}, // dotless i, capital I with dot above: no mapping
        {0x0130, 0x0130, 0x0130},
        {0x03C2, 0x03C2, 0x03C2}, // final sigma
        {0x2126, 0x2126, 0x2126}, // Ohm, Kelvin signs
        {0x212A, 0x212A, 0x212A},
        {0xAB70, 0xAB70, 0xAB70}, // Cherokee
        {0x13A0, 0x13A0, 0x13A0},
        {0x2160, 0x2160, 0x2160}, // Roman numerals
        {0x01C5, 0x01C6, 0x01C5}, // titlecase digraph
        {0x01C6, 0x01C6, 0x01C4},
        {0x10D0, 0x10D0, 0x1C90}, // Georgian Mkhedruli and Mtavruli
        {0x1C90, 0x10D0, 0x1C90},
        {0x10A0, 0x2D00, 0x10A0}, // Asomtavruli and Nuskhuri
        {0xA7C4, 0xA794, 0xA7C4}, // added in 12.0
        {0xA7C5, 0x0282, 0xA7C5},
        {0xA7C6, 0x1D8E, 0xA7C6},
        {0xA7C7, 0xA7C7, 0xA7C7},    // added in 13.0: not mapped
        {0x10400, 0x10428, 0x10400}, // Deseret
        {0x1E900, 0x1E922, 0x1E900}, // Adlam
        {0x16E40, 0x16E60, 0x16E40}, // Medefaidrin
        {0x104B0, 0x104D8, 0x104B0}, // Osage
        {0x10C80, 0x10CC0, 0x10C80}, // Old Hungarian
        {0x118A0, 0x118C0, 0x118A0}, // Warang Citi
        {0x0410, 0x0430, 0x0410},    // Cyrillic
        {0x1C80, 0x1C80, 0x1C80},    // Cyrillic letter variant: no upper mapping
        {0x00B5, 0x00B5, 0x00B5},    // micro sign
        {0x110000, 0x110000, 0x110000},
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case &c : cases) {
        // The cast makes a failure print the code point as a hex number.
        EXPECT_EQ(to_lower(c.c), c.lower) << std::hex << uint32_t(c.c);
        EXPECT_EQ(to_upper(c.c), c.upper) << std::hex << uint32_t(c.c);
    }
}

TEST(CaseMapping, StringForms) {
    EXPECT_EQ(to_lower(std::u32string(U"\u00C4BC\u0130\U00010400")), U"\u00E4bc\u0130\U00010428");
    // The pair D801 DC00 is U+10400 and must be decoded before it is mapped: its lower form
    // U+10428 is written back as D801 DC28.
    EXPECT_EQ(to_lower(std::u16string(u"MIXED \u00C9t\xD801\xDC00")), u"mixed \u00E9t\xD801\xDC28");
    // The literal is split because B is a hex digit and would otherwise join the escape. A lone
    // low surrogate turns into U+FFFD, and the text after it is still lowered.
    EXPECT_EQ(to_lower(std::u16string(u"A\xDC00"
                                      u"B")),
              u"a\uFFFDb");
    EXPECT_EQ(to_lower_utf8("\xC3\x84Rger"), "\xC3\xA4rger");
    // The byte C0 can't occur in valid UTF-8: it becomes U+FFFD (EF BF BD) and the conversion goes
    // on with the next byte.
    EXPECT_EQ(to_lower_utf8("A\xC0"
                            "B"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(to_lower_utf8(""), "");

    std::u32string text = U"ABC";
    std::transform(text.begin(), text.end(), text.begin(), ToLower());
    EXPECT_EQ(text, U"abc");
}

TEST(CompareLogical, Utf8NaturalOrder) {
    struct Case {
        std::string first;
        std::string second;
        int32_t expected;
    };
    // Digit runs compare by value, so leading zeros leave "a007" and "a7" equal, and "x9y" sorts
    // before "x10" because 9 against 10 decides before the y is reached. The last row passes
    // explicit lengths to keep the embedded NUL; its -1 shows that the comparison continues behind
    // it.
    const std::vector<Case> cases = {
        {"file2", "file10", -1},
        {"file10", "file2", 1},
        {"File10", "file10", 0},
        {"a007", "a7", 0},
        {"a1b", "a01b", 0},
        {"abc", "abd", -1},
        {"a1", "ab", -1}, // the digit 0x31 against the letter 0x62
        {"", "", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"abc", "ab", 1},
        {"x9y", "x10", -1},
        {"18446744073709551616", "0", 0},    // 2^64 wraps to 0
        {"\xC3\x84", "\xC3\xA4", 0},         // case-blind beyond ASCII
        {"\xD9\xA2", "\xD9\xA1\xD9\xA0", 1}, // Arabic-Indic digits compare as characters
        {"\xC4\xB0", "i", 1},                // U+0130 keeps its code point
        // A byte that cannot start a sequence reads as U+FFFD and ends the text there.
        {"a\x80zzz", "a\xEF\xBF\xBD", 0},
        {"a\x80"
         "b",
         "a\x80"
         "c",
         0},
        {"a\xE2\x82", "a\xEF\xBF\xBD", 0},
        {std::string("a\0b", 3), std::string("a\0c", 3), -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(compare_logical(c.first, c.second), c.expected)
            << testing::PrintToString(c.first) << " vs " << testing::PrintToString(c.second);
        EXPECT_EQ(CompareLogical()(c.first, c.second), c.expected);
    }
}

TEST(CompareLogical, Utf16NaturalOrder) {
    struct Case {
        std::u16string first;
        std::u16string second;
        int32_t expected;
    };
    // In the surrogate row, the decoding formula gives 0x10000 + (0x41 - 0xDC00) = 0x2441.
    // Unpaired surrogates at the end, or low ones alone, read as U+FFFD. U+1F600 must sort after
    // U+FFFF: the order is by code point, whereas the raw unit D83D would sort before FFFF.
    const std::vector<Case> cases = {
        {u"file2", u"file10", -1},
        {u"File10", u"FILE10", 0},
        {u"a007", u"a7", 0},
        {u"", u"", 0},
        {u"", u"x", -1},
        {u"\xD800"
         u"A",
         u"\u2441", 0}, // a high surrogate takes whatever unit follows
        {u"a\xD800", u"a\uFFFD", 0},
        {u"\xDC00", u"\uFFFD", 0},
        {u"\xD83D\xDE00", u"\uFFFF", 1},
        {u"\u0130", u"i", 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(compare_logical(std::u16string_view(c.first), std::u16string_view(c.second)), c.expected)
            << testing::PrintToString(c.first);
        EXPECT_EQ(CompareLogical()(std::u16string_view(c.first), std::u16string_view(c.second)), c.expected);
    }
}

TEST(CompareLogical, CollationComparesTheGivenLengths) {
    const char first[] = "track10.wav";
    const char second[] = "Track9.wavXYZ";
    // The lengths end the texts, not a terminator: 11 and 10 cover "track10.wav" and "Track9.wav"
    // without the XYZ, and 10 is greater than 9.
    EXPECT_EQ(compare_logical_collation(nullptr, 11, first, 10, second), 1);
    EXPECT_EQ(compare_logical_collation(nullptr, 6, first, 6, second), -1); // "track1" against "Track9"
    EXPECT_EQ(compare_logical_collation(nullptr, 0, first, 0, second), 0);
    // A null pointer is accepted together with length 0 and counts as an empty text, which sorts
    // first.
    EXPECT_EQ(compare_logical_collation(nullptr, 0, nullptr, 3, second), -1);
}

TEST(CompareLogical, SortsFileNamesNaturally) {
    std::vector<std::string> names = {"Take 10", "take 2", "Take 1", "take 02b", "Take 1a"};
    // The three-way result becomes the less-than that the sort needs. "take 2" precedes "take 02b"
    // because 2 and 02 are equal and the shorter text then comes first.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string &a, const std::string &b) { return compare_logical(a, b) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"Take 1", "Take 1a", "take 2", "take 02b", "Take 10"}));
}

} // namespace
} // namespace zorvant::string
