/*
 * Table-driven checks of three free functions that deal with text width: a UTF-8 decoder, a
 * chooser that maps a code point to one of six supplied values, and a predicate that tells whether
 * a string takes more than two columns. The predicate's cases count columns rather than bytes, so
 * six bytes of kana can fit where three ASCII letters do not.
 */
#include "shared/database/TextDisplayWidth.h"

#include <gtest/gtest.h>

#include <string>

// The limit is strict: two columns give false, three give true. Malformed input still has a width:
// "a" plus a cut-short sequence is 1 + 1 = 2 columns, while an ideograph plus the same stray byte
// is 2 + 1 = 3.
TEST(TextDisplayWidth, TextsWiderThanTwoColumns) {
    const struct {
        std::string text;
        bool wider;
    } cases[] = {
        {"", false},
        {"a", false},
        {"ab", false},
        {"abc", true},
        {"abcdefghi", true},                 // more than 8 bytes: not decoded
        {"\xE4\xB8\xAD", false},             // one ideograph: 2 columns
        {"\xE4\xB8\xAD\xE6\x96\x87", true},  // two ideographs: 4 columns
        {"\xE3\x81\x82\xE3\x81\x84", false}, // two kana, 6 bytes: 2 columns
        {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", true},
        {"\xEA\xB0\x80", false}, // one Hangul syllable: 2 columns
        {"\xEA\xB0\x80"
         "a",
         true},
        {"\xE1\x84\x80\xE1\x84\x81", false}, // two Hangul Jamo: 1 column each
        {"\xF0\x9F\x98\x80", false},         // one emoji: 2 columns
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", true},
        {"\xC3\xA9\xC3\xA9", false}, // accented Latin: 1 column each
        {"a\xE3", false},            // cut short: one U+FFFD, narrow
        {"\xE4\xB8\xAD\xE3", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SIsWiderThanTwoColumns(c.text), c.wider) << c.text;
}

TEST(TextDisplayWidth, CharacterClassesAreTestedInOrder) {
    // Six distinct values, so that a result tells which class supplied it. The initialiser below
    // is positional, so its order must follow the members of TCharacterClassValues.
    const int32_t other = 10, wide = 20, jamo = 30, syllables = 40, kana = 50, symbols = 60;
    const TCharacterClassValues values{other, wide, jamo, syllables, kana, symbols};
    const struct {
        char32_t codePoint;
        // Many cases sit on the edges of ranges: 0x10FF is still other, 0x1100 is jamo. Some
        // classes lie inside another: 0x31F0 gives kana although 0x31C0 and 0x3200 around it give
        // wide.
        int32_t value;
    } cases[] = {
        {0x41, other},       {0x10FF, other},     {0x1100, jamo},     {0x11FF, jamo},   {0x2E80, wide},
        {0x3000, wide},      {0x303F, wide},      {0x3040, kana},     {0x30FF, kana},   {0x3130, jamo},
        {0x31C0, wide},      {0x31F0, kana},      {0x3200, wide},     {0x4E00, wide},   {0xA960, jamo},
        {0xAC00, syllables}, {0xD7AF, syllables}, {0xD7B0, jamo},     {0xF900, wide},   {0xFE30, wide},
        {0x2600, symbols},   {0x27BF, symbols},   {0x1B000, kana},    {0x1B16F, kana},  {0x1F200, wide},
        {0x1F300, symbols},  {0x1F6FF, symbols},  {0x1F900, symbols}, {0x1F700, other}, {0x20000, wide},
        {0x2F800, wide},     {0xFFFD, other},     {0x110000, other},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SSelectByCharacterClass(values, c.codePoint), c.value) << std::hex << uint32_t(c.codePoint);
}

TEST(TextDisplayWidth, DecodesUtf8AsTheCollationReadsIt) {
    const struct {
        std::string bytes;
        char32_t codePoint;
        // Bytes taken from the start of the input. A trailing "x" shows that decoding stops after
        // one code point: "\xC3\xA9x" has three bytes and consumes 2. In the 0xFFFD cases it
        // equals the whole length.
        size_t consumed;
    } cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9x", 0xE9, 2},
        {"\xE4\xB8\xADx", 0x4E2D, 3},
        {"\xF0\x9F\x98\x80x", 0x1F600, 4},
        {"\xC0\x80", 0, 2},          // overlong form passes
        {"\xED\xA0\x80", 0xD800, 3}, // surrogate passes
        {"\xC3\x29", 0xE9, 2},       // a bad continuation byte gives its low six bits
        {"\xE3", 0xFFFD, 1},         // cut short: the rest is consumed
        {"\xE3\x81", 0xFFFD, 2},
        {"\x80"
         "abc",
         0xFFFD, 4}, // not a lead byte
        {"\xF8\x80\x80\x80\x80", 0xFFFD, 5},
    };
    for (const auto &c : cases) {
        const char *begin = c.bytes.data();
        const auto [next, codePoint] = SDecodeUtf8CodePoint(begin, begin + c.bytes.size());
        EXPECT_EQ(uint32_t(codePoint), uint32_t(c.codePoint)) << testing::PrintToString(c.bytes);
        EXPECT_EQ(size_t(next - begin), c.consumed) << testing::PrintToString(c.bytes);
    }
}
