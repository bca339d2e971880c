/*
 * Runs conversions between UTF-8, UTF-16, UTF-32 and 16-bit wide text against exact expected
 * output. Tables drive the broad tests: each row is converted and compared, with U+FFFD standing
 * where the input was ill-formed. Whole-string functions come first, then step functions that move
 * the caller's cursors, then chunk functions that fill a fixed buffer and return a count and a
 * stop, from which the next call continues. The last tests cover a single-code-point decoder,
 * which is laxer than the conversions, and a check for paired surrogates.
 */
#include "shared/string/utf_conversion.h"

#include <gtest/gtest.h>

#include <random>

namespace zorvant::string {
namespace {

// Passes a pointer range, so a zero byte inside the input is converted like any other; the
// zero-terminated form would end there.
std::u16string fromUtf8(const std::string &bytes) { return utf8_to_utf16(bytes.data(), bytes.data() + bytes.size()); }

TEST(UtfConversion, Utf8ToUtf16ReplacesEachIllFormedByte) {
    struct Case {
        std::string input;
        std::u16string expected;
    };
    // Whether the announced length fits decides the result. E2 announces three bytes: E2 82 is too
    // short and gives one U+FFFD in total, while E2 82 41 is long enough, so E2 and 82 are each
    // replaced and A survives. FF acts as a lead of six: five bytes give a single U+FFFD, six give
    // U+FFFD and five A's. Literals such as "\xEF\xBB\xBF" "a" are split because a hex escape
    // would swallow the letter as another digit.
    const std::vector<Case> cases = {
        {"", u""},
        {"abc", u"abc"},
        {"\x7F\xC2\x80\xDF\xBF", u"\u007F\u0080\u07FF"},
        {"\xE0\xA0\x80\xEF\xBF\xBF", u"\u0800\uFFFF"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"\xEF\xBB\xBF"
         "a",
         u"\uFEFFa"}, // a byte-order mark is an ordinary character
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        // A lead byte whose sequence runs past the end ends the conversion with one U+FFFD, even
        // when the bytes after it could not continue it.
        {"\xE2\x82", u"\uFFFD"},
        {"a\xE2\x41", u"a\uFFFD"},
        {"\xFF\x41\x41\x41\x41", u"\uFFFD"},
        // Otherwise one U+FFFD per skipped byte, and conversion goes on.
        {"\xE2\x82\x41", u"\uFFFD\uFFFDA"},
        {"\xFF\x41\x41\x41\x41\x41", u"\uFFFDAAAAA"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},
        {"\xC1\xBF", u"\uFFFD\uFFFD"},
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xE2\x28\xA1", u"\uFFFD(\uFFFD"},
        {"\x80z", u"\uFFFDz"},
        // The second byte after ED and F4 must be a continuation byte too.
        {"\xED\x41\x41", u"\uFFFDAA"},
        {"\xF4\x41\x41\x41", u"\uFFFDAAA"},
    };
    for (const Case &c : cases) {
        // PrintToString escapes unprintable bytes, so a failing row can be recognised in the
        // output.
        EXPECT_EQ(fromUtf8(c.input), c.expected) << testing::PrintToString(c.input);
    }
}

TEST(UtfConversion, Utf8ToUtf16OverloadsAgree) {
    EXPECT_EQ(utf8_to_utf16("a\xC3\xA9"), u"a\u00E9");
    EXPECT_EQ(utf8_to_utf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
    const char zeroInside[] = "ab\0cd";
    EXPECT_EQ(utf8_to_utf16(zeroInside), u"ab"); // the zero-terminated form stops at the first zero
    // The cast selects the pointer form; a null pointer counts as empty text.
    EXPECT_EQ(utf8_to_utf16(static_cast<const char *>(nullptr)), u"");
}

TEST(UtfConversion, Utf16DecodingReplacesUnpairedSurrogates) {
    struct Case {
        std::u16string input;
        std::string utf8;
        std::u32string utf32;
    };
    // An unpaired unit costs one U+FFFD and never takes its neighbour along: D800 before A leaves
    // the A. In DC00 D800 DC00 the first unit stands alone and is replaced, then the other two
    // form U+10000.
    const std::vector<Case> cases = {
        {u"", "", U""},
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {u"a\xD800", "a\xEF\xBF\xBD", U"a\uFFFD"},
        {u"\xD800"
         u"A",
         "\xEF\xBF\xBD"
         "A",
         U"\uFFFDA"},
        {u"\xDC00", "\xEF\xBF\xBD", U"\uFFFD"},
        {u"\xDC00\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80", U"\uFFFD\U00010000"},
        {std::u16string(u"\0\u00E9\u20AC", 3), std::string("\0\xC3\xA9\xE2\x82\xAC", 6),
         std::u32string(U"\0\u00E9\u20AC", 3)},
    };
    for (const Case &c : cases) {
        // One call takes a pointer range and the other a string, so both argument forms are
        // exercised, including the row with a leading zero.
        EXPECT_EQ(utf16_to_utf8(c.input.data(), c.input.data() + c.input.size()), c.utf8);
        EXPECT_EQ(utf16_to_utf32(c.input), c.utf32);
    }
}

TEST(UtfConversion, Utf32ReplacesSurrogatesAndValuesAboveTheRange) {
    struct Case {
        std::u32string input;
        std::string utf8;
        std::u16string utf16;
    };
    const std::vector<Case> cases = {
        {U"", "", u""},
        {std::u32string(1, char32_t(0xD800)), "\xEF\xBF\xBD", u"\uFFFD"},
        {std::u32string(1, char32_t(0x110000)), "\xEF\xBF\xBD", u"\uFFFD"},
        {std::u32string{U'a', char32_t(0xFFFFFFFF), U'b'},
         "a\xEF\xBF\xBD"
         "b",
         u"a\uFFFDb"},
        {U"\U0010FFFF", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(utf32_to_utf8(c.input), c.utf8);
        EXPECT_EQ(utf32_to_utf16(c.input.data(), c.input.data() + c.input.size()), c.utf16);
    }
}

TEST(UtfConversion, GrowsTheOutputWhenTheEstimateIsShort) {
    // The UTF-16 estimate for 7 bytes is 4 units: the pair meets a single unit of room.
    EXPECT_EQ(utf8_to_utf16("aaa\xF0\x9F\x98\x80"), u"aaa\xD83D\xDE00");
    // Each lone surrogate becomes three bytes, more than the estimate of two per unit.
    const std::u16string lone(100, char16_t(0xDC00));
    // 100 units give an estimate of 200 bytes, but the result needs 300. Comparing the whole text
    // would reveal bytes lost or doubled where the output grew.
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        expected += "\xEF\xBF\xBD";
    }
    EXPECT_EQ(utf16_to_utf8(lone), expected);
    // Every UTF-8 byte may be replaced, far beyond the UTF-32 estimate of n / 2 + 1.
    EXPECT_EQ(utf8_to_utf32(std::string(50, '\x80')), std::u32string(50, char32_t(0xFFFD)));
}

TEST(UtfConversion, ValidTextRoundTripsThroughAllEncodings) {
    // The constant seed makes a failure repeatable with the same build.
    std::mt19937 random(12);
    std::uniform_int_distribution<uint32_t> pick(0, 0x10FFFF);
    std::uniform_int_distribution<uint32_t> ascii(0, 0x7F);
    std::u32string text;
    for (int i = 0; i < 5000; ++i) {
        // Every third character is drawn from ASCII, because a draw over the full range would
        // rarely give one: 128 values out of 1,114,112. The text thus mixes one-byte sequences
        // with long ones.
        char32_t c = (i % 3 == 0) ? ascii(random) : pick(random);
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate would turn into U+FFFD and break the round trip, so it is moved below
            // the block: D800 becomes C800 and DFFF becomes CFFF.
            c -= 0x1000;
        }
        text.push_back(c);
    }
    // These two strings and the four checks below run all six conversions among the three
    // encodings on the same text.
    const std::string utf8 = utf32_to_utf8(text);
    const std::u16string utf16 = utf8_to_utf16(utf8);
    EXPECT_EQ(utf8_to_utf32(utf8), text);
    EXPECT_EQ(utf16_to_utf32(utf16), text);
    EXPECT_EQ(utf16_to_utf8(utf16), utf8);
    EXPECT_EQ(utf32_to_utf16(text), utf16);
}

TEST(UtfConversion, StepStopsBeforeASequenceThatDoesNotFit) {
    const std::string input = "a\xF0\x9F\x98\x80";
    char16_t buffer[2] = {0, 0};
    const char *in = input.data();
    char16_t *out = buffer;
    // The buffer holds two units. The a takes one, the emoji needs two, so the step stops with the
    // source cursor on the F0 byte and the target cursor just behind the a.
    EXPECT_EQ(utf8_to_utf16_step(in, input.data() + input.size(), out, buffer + 2), ConversionResult::kTargetExhausted);
    EXPECT_EQ(in, input.data() + 1);
    EXPECT_EQ(out, buffer + 1);
    // The high half of the pair must not be written when the low half has no room.
    EXPECT_EQ(buffer[1], 0);

    const std::u16string illegal = u"ab\xDC00";
    const char16_t *in16 = illegal.data();
    char bytes[8];
    char *out8 = bytes;
    // Unlike the whole-string functions, the step writes no replacement: it reports the ill-formed
    // unit and leaves the source cursor on it, so the caller decides how to go on. The two units
    // before it are already converted.
    EXPECT_EQ(utf16_to_utf8_step(in16, illegal.data() + illegal.size(), out8, bytes + 8),
              ConversionResult::kSourceIllegal);
    EXPECT_EQ(in16, illegal.data() + 2);
    EXPECT_EQ(out8, bytes + 2);
}

TEST(UtfConversion, Utf16ToUtf8ChunkFillsAtMost127Bytes) {
    const std::u16string text(200, u'x');
    char buffer[kUtf16ToUtf8ChunkSize];
    const char16_t *const end = text.data() + text.size();

    // The count leaves out the terminating zero, which here lands at index 127 right behind the
    // text.
    auto chunk = utf16_to_utf8_chunk(buffer, text.data(), end);
    EXPECT_EQ(chunk.count, 127u);
    EXPECT_EQ(chunk.stop, text.data() + 127);
    EXPECT_EQ(buffer[127], '\0');

    // Continuing from the previous stop leaves 200 - 127 = 73 characters. The buffer still holds
    // the first chunk's x's, so the string comparison below depends on the new terminator.
    chunk = utf16_to_utf8_chunk(buffer, chunk.stop, end);
    EXPECT_EQ(chunk.count, 73u);
    EXPECT_EQ(chunk.stop, end);
    EXPECT_EQ(std::string(buffer), std::string(73, 'x'));

    // An empty range still writes the terminator, over the x left by the previous call.
    chunk = utf16_to_utf8_chunk(buffer, end, end);
    EXPECT_EQ(chunk.count, 0u);
    EXPECT_EQ(chunk.stop, end);
    EXPECT_EQ(buffer[0], '\0');
}

TEST(UtfConversion, Utf16ToUtf8ChunkKeepsSequencesWhole) {
    char buffer[kUtf16ToUtf8ChunkSize];
    // A pair that would straddle the 127th byte waits for the next call.
    std::u16string text = std::u16string(125, u'x') + u"\xD83D\xDE00";
    // After 125 bytes two of the 127 are left, and the pair needs four, so the stop stays on its
    // high surrogate.
    auto chunk = utf16_to_utf8_chunk(buffer, text.data(), text.data() + text.size());
    EXPECT_EQ(chunk.count, 125u);
    EXPECT_EQ(chunk.stop, text.data() + 125);
    chunk = utf16_to_utf8_chunk(buffer, chunk.stop, text.data() + text.size());
    EXPECT_EQ(std::string(buffer, chunk.count), "\xF0\x9F\x98\x80");
    EXPECT_EQ(chunk.stop, text.data() + text.size());

    // A replacement that does not fit stops at the ill-formed unit.
    text = std::u16string(125, u'x') + u"\xDC00"
                                       u"y";
    // The replacement takes three bytes and only two are left. The stop must not pass the lone
    // unit, or the next call could not emit its U+FFFD.
    chunk = utf16_to_utf8_chunk(buffer, text.data(), text.data() + text.size());
    EXPECT_EQ(chunk.count, 125u);
    EXPECT_EQ(chunk.stop, text.data() + 125);
    chunk = utf16_to_utf8_chunk(buffer, chunk.stop, text.data() + text.size());
    EXPECT_EQ(std::string(buffer, chunk.count), "\xEF\xBF\xBDy");
    EXPECT_EQ(chunk.stop, text.data() + text.size());

    // Ill-formed units inside the room are replaced and the conversion goes on.
    text = u"a\xDC00"
           u"b\xD800";
    // The D800 at the end of the range is replaced at once, not held back for a low half. A caller
    // who cuts the text between two halves of a pair therefore loses the character.
    chunk = utf16_to_utf8_chunk(buffer, text.data(), text.data() + text.size());
    EXPECT_EQ(std::string(buffer), "a\xEF\xBF\xBD"
                                   "b\xEF\xBF\xBD");
    EXPECT_EQ(chunk.stop, text.data() + text.size());
}

TEST(UtfConversion, Utf16ToUtf8ChunksConcatenateToTheWholeConversion) {
    std::u16string text;
    for (int i = 0; i < 300; ++i) {
        // Mixes pairs of four bytes, lone low surrogates of three, and two-character runs of
        // three, so sequences meet the chunk limit at varying offsets. No high surrogate ever
        // precedes the lone DC00, so it stays unpaired.
        text += (i % 7 == 0) ? u"\xD83D\xDE00" : (i % 5 == 0 ? u"\xDC00" : u"\u00E9z");
    }
    char buffer[kUtf16ToUtf8ChunkSize];
    std::string joined;
    const char16_t *pos = text.data();
    const char16_t *const end = text.data() + text.size();
    // The loop ends because each call moves on by at least one sequence: the longest takes four
    // bytes and an empty buffer has room for 127.
    while (pos != end) {
        const auto chunk = utf16_to_utf8_chunk(buffer, pos, end);
        // Stops the test before an excessive count could make append read past the buffer.
        ASSERT_LE(chunk.count, 127u);
        joined.append(buffer, chunk.count);
        pos = chunk.stop;
    }
    EXPECT_EQ(joined, utf16_to_utf8(text));
}

TEST(UtfConversion, Utf8ToUtf32ChunkDecodesTwoCodePoints) {
    struct Case {
        std::string input;
        std::u32string decoded;
        // Byte offset in the input at which the next call would continue.
        size_t stop;
    };
    // A chunk ends after two code points even if input remains: abc stops at 2. In C0 a b only the
    // C0 is replaced, so the a is the second code point. In a E2 82 the cut-short sequence is used
    // up as a whole, which puts the stop at 3.
    const std::vector<Case> cases = {
        {"", U"", 0},
        {"abc", U"ab", 2},
        {"a", U"a", 1},
        {"\xC3\xA9\xF0\x9F\x98\x80z", U"\u00E9\U0001F600", 6},
        {"\xC0"
         "ab",
         U"\uFFFDa", 2},
        {"a\xE2\x82", U"a\uFFFD", 3},
        {"\xE2\x82", U"\uFFFD", 2},
    };
    for (const Case &c : cases) {
        // Filled with ones so that the terminator check below passes only if the function wrote
        // the zero itself.
        char32_t buffer[kUtf8ToUtf32ChunkSize] = {1, 1, 1};
        const auto chunk = utf8_to_utf32_chunk(buffer, c.input.data(), c.input.data() + c.input.size());
        EXPECT_EQ(std::u32string(buffer, chunk.count), c.decoded) << testing::PrintToString(c.input);
        EXPECT_EQ(buffer[chunk.count], U'\0');
        EXPECT_EQ(chunk.stop, c.input.data() + c.stop) << testing::PrintToString(c.input);
    }
}

TEST(UtfConversion, WideCopiesKeepTheLengthAndClearAfterTheFirstZero) {
    const std::u16string withZero(u"ab\0c", 4);
    // The c after the zero comes back as zero while the length stays four, so the size of the
    // result does not tell how much text was kept.
    EXPECT_EQ(wide_to_utf16(withZero), std::u16string(u"ab\0\0", 4));
    EXPECT_EQ(utf16_to_wide(withZero.data(), withZero.data() + withZero.size()), std::u16string(u"ab\0\0", 4));
    const std::u16string plain = u"\xD83D\xDE00x";
    EXPECT_EQ(utf16_to_wide(plain.data(), plain.data() + plain.size()), plain);
}

TEST(UtfConversion, ReplacementConstantsAreSharedAndFixed) {
    EXPECT_EQ(replacement_utf8(), "\xEF\xBF\xBD");
    EXPECT_EQ(replacement_utf16(), u"\uFFFD");
    EXPECT_EQ(replacement_utf32(), U"\uFFFD");
    // Equal addresses show that calls return a reference to one object and not a fresh copy.
    EXPECT_EQ(&replacement_utf8(), &replacement_utf8());
}

} // namespace
} // namespace zorvant::string

TEST(DecodeUtf8CodePoint, DecodesOneCodePointAndTrustsTrailingBytes) {
    struct Case {
        std::string bytes;
        size_t consumed; // bytes up to the next position
        char32_t codePoint;
    };
    // Payload bits are joined without checks: C3 41 gives (03 << 6) | 01 = C1. A missing lead byte
    // or a cut-short sequence yields U+FFFD and moves next to the end, so 80 a b c consumes all
    // four bytes, where the string conversions would skip one byte and go on.
    const Case cases[] = {
        {"A", 1, U'A'},
        {std::string("\0", 1), 1, 0},
        {"\xC3\xA9x", 2, 0xE9},
        {"\xE2\x82\xAC", 3, 0x20AC},
        {"\xF0\x9F\x98\x80z", 4, 0x1F600},
        {"\xC3\x41", 2, 0xC1},       // a trailing byte is not checked
        {"\xC0\x80", 2, 0},          // nor is an overlong form refused
        {"\xED\xA0\x80", 3, 0xD800}, // nor a surrogate
        {"\xE2\x82", 2, 0xFFFD},     // cut short: the rest of the text
        {"\xF0\x9F\x98", 3, 0xFFFD}, // cut short
        {"\x80"
         "abc",
         4, 0xFFFD},                         // no lead byte
        {"\xF8\x88\x80\x80\x80", 5, 0xFFFD}, // no lead byte
        {"\xFF", 1, 0xFFFD},
    };
    for (const Case &c : cases) {
        const char *first = c.bytes.data();
        const auto decoded = zorvant::string::decode_utf8_code_point(first, first + c.bytes.size());
        EXPECT_EQ(decoded.next - first, static_cast<ptrdiff_t>(c.consumed)) << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.codePoint, c.codePoint) << testing::PrintToString(c.bytes);
    }

    // The range passed is empty although an x lies at its start, so reading that byte would show
    // up as a wrong code point.
    const char empty[] = "x";
    const auto atEnd = zorvant::string::decode_utf8_code_point(empty, empty);
    EXPECT_EQ(atEnd.next, empty);
    EXPECT_EQ(atEnd.codePoint, 0xFFFDu);
}

TEST(Utf16, ValidOnlyWithWholeSurrogatePairs) {
    const struct {
        std::u16string text;
        bool valid;
    } cases[] = {
        {u"", true},
        {u"abc", true},
        {u"a\U0001F600b", true},
        {std::u16string(1, u'\xD83D'), false}, // high alone at the end
        {u"\xD83D"
         u"a",
         false},                  // high before a plain unit
        {u"a\xDE00", false},      // low alone
        {u"\xDE00\xD83D", false}, // the pair the wrong way round
        {u"\xD83D\xDE00\xD83D\xDE00", true},
    };
    // Validity here concerns pairing alone; an empty text has nothing unpaired and passes.
    for (const auto &c : cases)
        EXPECT_EQ(zorvant::string::is_valid_utf16(c.text), c.valid) << testing::PrintToString(c.text);
}
