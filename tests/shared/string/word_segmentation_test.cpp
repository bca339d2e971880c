/*
 * Checks the word-boundary decision between two neighbouring code points and the
 * character-property predicates beside it. The decision receives just the pair, so nothing further
 * left or right can influence it; several expected values follow from that. Tables list pairs and
 * single code points with their expected answers, many chosen at the edges of a range. The final
 * test covers values beyond the Unicode range, which have no property and therefore do not join.
 */
#include "shared/string/word_segmentation.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorvant::string {
namespace {

TEST(WordSegmentation, BoundariesBetweenPairs) {
    struct Case {
        char32_t before;
        char32_t after;
        bool boundary;
    };
    // Order matters: CR before LF joins, LF before CR does not. A letter and an apostrophe are
    // parted because the pair cannot show whether another letter follows, whereas a Hebrew letter
    // keeps the apostrophe whatever comes next. A combining mark joins what precedes it but does
    // not pass on that character's class, so U+0301 before b is a boundary even if the mark sits
    // on a letter.
    const std::vector<Case> cases = {
        {0x0D, 0x0A, false}, // CR LF
        {0x0A, 0x0D, true},        {0x0D, 0x0D, true},
        {0x0D, U'a', true},        {U'a', 0x0A, true},
        {0x2028, U'a', true},      {U'a', 0x0085, true},
        {U'a', U'b', false},       {U'a', U'1', true}, // letters and digits stay apart
        {U'1', U'2', false},       {U'1', U'a', true},
        {U'a', U'_', false}, // connector punctuation joins word characters
        {U'_', U'a', false},       {U'_', U'_', false},
        {U'_', U'1', false},       {0x30A2, U'_', false},
        {U'a', U'\'', true},       {0x05D0, U'\'', false}, // Hebrew letter before an apostrophe
        {U'\'', U'a', true},       {U'a', U'.', true},
        {U'a', 0x0301, false}, // a combining mark stays with what precedes it
        {0x0301, U'b', true},      {U' ', 0x0301, false},
        {U'a', 0x00AD, false}, // Format
        {0x200D, 0x1F600, false},  {U'a', 0x200D, false},
        {0x200D, U'a', true},      {U' ', U' ', false},
        {U' ', 0x3000, false},     {U' ', U'a', true},
        {0x30A2, 0x30A4, false}, // Katakana
        {0x3042, 0x3044, true},  // Hiragana
        {0x4E00, 0x4E01, true},  // ideographs
        {0x1F1E6, 0x1F1FF, false}, {0x1F1FF, 0x1F1E6, false},
        {0x1F1E6, U'a', true},     {U'a', 0x055A, true}, // not ALetter in 12.1
        {U'a', 0x00E9, false},     {0x05D0, U'a', false},
        {U'a', 0, true},           {U'1', 0, true},
        {0x0D, 0, true},
    };
    for (const Case &c : cases) {
        // The casts make the stream print the code points as hexadecimal numbers.
        EXPECT_EQ(is_word_boundary(c.before, c.after), c.boundary)
            << std::hex << uint32_t(c.before) << " " << uint32_t(c.after);
    }
}

TEST(WordSegmentation, RunsOfRegionalIndicatorsStayTogether) {
    // The indicators spell D, E, F, R, two flags in a row. The middle pair, E and F, is where the
    // flags meet, and it is no boundary either: two code points do not tell how many indicators
    // came before them.
    const char32_t flags[] = {0x1F1E9, 0x1F1EA, 0x1F1EB, 0x1F1F7};
    // Comparing i + 1 with the size keeps the right neighbour inside the array; four indicators
    // give three pairs.
    for (size_t i = 0; i + 1 < std::size(flags); ++i) {
        EXPECT_FALSE(is_word_boundary(flags[i], flags[i + 1]));
    }
}

TEST(WordSegmentation, PropertiesOfUnicode12_1) {
    struct Case {
        bool (*predicate)(char32_t);
        char32_t c;
        bool expected;
    };
    // Neighbouring values pin the ends of ranges: 13438 is Format and 13439 is not, 1F1FF is a
    // regional indicator and 1F200 is not. Classes that could be confused are held apart as well:
    // line feed is not Newline, and the zero-width joiner 200D is not Extend. U+05D0 is a Hebrew
    // letter and no ALetter, yet is_ahletter accepts it, as it does z.
    const std::vector<Case> cases = {
        {is_cr, 0x0D, true},
        {is_lf, 0x0A, true},
        {is_newline, 0x0B, true},
        {is_newline, 0x0C, true},
        {is_newline, 0x2029, true},
        {is_newline, 0x0A, false},
        {is_wseg_space, 0x1680, true},
        {is_wseg_space, 0x00A0, false},
        {is_extend, 0x0300, true},
        {is_extend, 0x200D, false},
        {is_format, 0x0600, true},
        {is_format, 0x0605, true},
        {is_format, 0x06DD, true},
        {is_format, 0x070F, true},
        {is_format, 0x08E2, true},
        {is_format, 0x110BD, true},
        {is_format, 0x110CD, true},
        {is_format, 0x13430, true},
        {is_format, 0x13438, true},
        {is_format, 0x13439, false}, // Egyptian format controls added in 15.0
        {is_aletter, U'A', true},
        {is_aletter, 0x02E5, false},
        {is_aletter, 0x02EB, false},
        {is_aletter, 0x055A, false},
        {is_aletter, 0x058A, false},
        {is_aletter, 0xA708, false},
        {is_aletter, 0xA716, false},
        {is_aletter, 0xA7C4, true},
        {is_aletter, 0xA7C7, false}, // added in 13.0
        {is_aletter, 0x05D0, false},
        {is_hebrew_letter, 0x05D0, true},
        {is_ahletter, 0x05D0, true},
        {is_ahletter, U'z', true},
        {is_ahletter, U'1', false},
        {is_single_quote, U'\'', true},
        {is_single_quote, 0x2019, false},
        {is_numeric, U'0', true},
        {is_numeric, 0x0660, true},
        {is_numeric, U'a', false},
        {is_katakana, 0x30A2, true},
        {is_katakana, 0x1B000, true},
        {is_katakana, 0x1B001, false},
        {is_katakana, 0x1B164, true},
        {is_katakana, 0x1B167, true},
        {is_extend_num_let, U'_', true},
        {is_extend_num_let, 0x203F, true},
        {is_regional_indicator, 0x1F1E6, true},
        {is_regional_indicator, 0x1F1FF, true},
        {is_regional_indicator, 0x1F200, false},
        {is_extended_pictographic, 0x1F600, true},
        {is_extended_pictographic, 0x00A9, true},
        {is_extended_pictographic, 0x1F947, true},
        {is_extended_pictographic, 0x1FB00, true},
        {is_extended_pictographic, 0x1FBFF, true},
        {is_extended_pictographic, 0x1FFFD, true},
        {is_extended_pictographic, 0x1FFFE, false},
        {is_extended_pictographic, U'a', false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.predicate(c.c), c.expected) << std::hex << uint32_t(c.c);
    }
}

TEST(WordSegmentation, PredicatesAreFalseAboveTheCodeSpace) {
    // The list is kept by hand, so a new predicate is covered here only once it is added.
    for (bool (*predicate)(char32_t) : {is_cr, is_lf, is_newline, is_wseg_space, is_extend, is_format, is_aletter,
                                        is_hebrew_letter, is_ahletter, is_single_quote, is_numeric, is_katakana,
                                        is_extend_num_let, is_regional_indicator, is_extended_pictographic}) {
        // 110000 is the first value past the last code point 10FFFF, and FFFFFFFF is the largest a
        // char32_t of 32 bits can hold.
        EXPECT_FALSE(predicate(0x110000));
        EXPECT_FALSE(predicate(0xFFFFFFFF));
    }
    // With no property on either side no joining rule applies, so even two equal values are
    // parted.
    EXPECT_TRUE(is_word_boundary(0x110000, 0x110000));
}

} // namespace
} // namespace zorvant::string
