/*
 * Encodes text for XML and decodes it back, comparing both directions with expected strings. Units
 * that XML cannot carry become "%#x" and four hexadecimal digits, and text that already looks like
 * such an escape gets one more percent sign, so that decoding restores the input exactly.
 */
#include "document/SXmlSafeEncode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TEncodeCase {
    std::u16string mText;
    std::u16string mEncoded;
};

TEST(SXmlSafeEncode, EscapesWhatXmlCannotCarryAndDecodesItBack) {
    // Surrogates are kept as a pair and escaped when alone: in D83D D83D DE00 the first unit has
    // no partner, while the other two form a pair. "%#" without the x is no escape and stays. One
    // literal is split in two because its "b" would otherwise count as a digit of the hexadecimal
    // escape before it.
    const std::vector<TEncodeCase> cases = {
        {u"plain text", u"plain text"},
        {u"tab\tline\ncr\r", u"tab\tline\ncr\r"},
        {u"a\u0001b", u"a%#x0001b"},
        {u"\u001f", u"%#x001F"},
        {u"\ufffe\uffff\ufffd", u"%#xFFFE%#xFFFF\ufffd"},
        {u"%#x", u"%%#x"},
        {u"%#x0001", u"%%#x0001"},
        {u"%%#x", u"%%%#x"},
        {u"%#", u"%#"},
        {u"a\xD800"
         u"b",
         u"a%#xD800b"},
        {u"\xDC00", u"%#xDC00"},
        {u"\xDE00\xD83D", u"%#xDE00%#xD83D"},
        {u"\xD83D\xDE00", u"\xD83D\xDE00"},
        {u"\xD83D\xD83D\xDE00", u"%#xD83D\xD83D\xDE00"},
    };
    for (const TEncodeCase &test : cases) {
        const TString text(test.mText);
        const TString encoded = SXmlSafeEncode(text);
        EXPECT_EQ(encoded, TString(test.mEncoded)) << TString(test.mEncoded).ToStdString();
        const TString decoded = SXmlSafeDecode(encoded);
        EXPECT_EQ(decoded.Length(), text.Length()) << TString(test.mEncoded).ToStdString();
        EXPECT_TRUE(decoded.View() == test.mText) << TString(test.mEncoded).ToStdString();
    }
}

TEST(SXmlSafeEncode, KeepsAZeroUnit) {
    // The zero unit is made by decoding, since a C string literal would end at it.
    const TString decoded = SXmlSafeDecode(TString("a%#x0000b"));
    ASSERT_EQ(decoded.Length(), 3);
    EXPECT_EQ(decoded.At(1), u'\0');
    EXPECT_EQ(decoded.At(2), u'b');
    EXPECT_EQ(SXmlSafeEncode(decoded), TString("a%#x0000b"));
}

TEST(SXmlSafeEncode, DecodeLeavesIncompleteEscapesAsTheyStand) {
    // An escape needs four hexadecimal digits in either case: "%#x00e9" is decoded, but "%#x12g4"
    // breaks off at its third digit and stays whole.
    const std::vector<TEncodeCase> cases = {
        {u"%#xZZ12", u"%#xZZ12"}, {u"%#x00e9", u"\u00e9"},  {u"%#x00E9", u"\u00e9"},
        {u"%#x00", u"%#x00"},     {u"%#x12g4", u"%#x12g4"}, {u"x%#x", u"x%#x"},
    };
    for (const TEncodeCase &test : cases)
        EXPECT_EQ(SXmlSafeDecode(TString(test.mText)), TString(test.mEncoded)) << TString(test.mText).ToStdString();
}

TEST(SXmlSafeEncode, UnchangedTextKeepsItsBuffer) {
    const TString text("nothing to escape");
    // Equal data pointers show that text without changes is passed on without a copy.
    EXPECT_EQ(SXmlSafeEncode(text).Data(), text.Data());
    EXPECT_EQ(SXmlSafeDecode(text).Data(), text.Data());
}

} // namespace
