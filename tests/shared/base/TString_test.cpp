/*
 * Exercises a UTF-16 string whose copies share one buffer until one of them is written. Many tests
 * compare Data() addresses, since equal contents alone would not show whether a buffer was shared,
 * reused or replaced. The rest pin down how bytes are widened, where zero units end a text, and
 * what searching, cutting, splitting and replacing answer at the edges of a string. The included
 * printer shows texts as UTF-8 when a comparison fails.
 */
#include "shared/base/TString.h"

#include "shared/base/TStringPrinter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Turns the pieces into standard strings, so a whole result can be compared with a braced list in
// one expectation.
std::vector<std::u16string> SPieces(const std::vector<TString> &pieces) {
    std::vector<std::u16string> result;
    for (const TString &piece : pieces)
        result.emplace_back(piece.View());
    return result;
}

} // namespace

TEST(TString, EmptyStringsShareOneBufferOfTwoBytes) {
    const TString a;
    const TString b;
    EXPECT_EQ(a.Length(), 0);
    // The two bytes are the terminating zero unit, which ByteSize counts and Length does not.
    EXPECT_EQ(a.ByteSize(), 2);
    EXPECT_EQ(a.Data(), b.Data());
    EXPECT_EQ(a.Data(), SEmptyString.Data());
    EXPECT_EQ(a.Data()[0], u'\0');
    // The cast picks the constructor for bytes; a null pointer there gives the shared empty
    // string.
    EXPECT_EQ(TString(static_cast<const char *>(nullptr)).Data(), a.Data());
}

TEST(TString, CopiesShareAndWritersDetach) {
    TString original("hello");
    TString copy = original;
    EXPECT_EQ(copy.Data(), original.Data());

    // copy must get a buffer of its own before the write, or original would change as well.
    copy.WritableData()[0] = u'j';
    EXPECT_EQ(original, "hello");
    EXPECT_EQ(copy, "jello");

    // An unshared string is written in place.
    const char16_t *before = copy.Data();
    copy.WritableData()[1] = u'a';
    EXPECT_EQ(copy.Data(), before);
    EXPECT_EQ(copy, "jallo");

    // Writing to the shared empty string gives a private buffer, never touches the shared one.
    TString empty;
    empty.WritableData();
    EXPECT_NE(empty.Data(), SEmptyString.Data());
    EXPECT_EQ(SEmptyString.Length(), 0);
}

TEST(TString, MoveLeavesTheSourceEmptyAndUsable) {
    TString source("abc");
    const char16_t *units = source.Data();
    TString target(std::move(source));
    // The buffer itself changes hands, so the address taken before the move is now that of target.
    EXPECT_EQ(target.Data(), units);
    EXPECT_EQ(source.Length(), 0); // NOLINT(bugprone-use-after-move): defined to be empty
    source += "x";
    EXPECT_EQ(source, "x");

    TString other("zz");
    other = std::move(target);
    EXPECT_EQ(other, "abc");
}

TEST(TString, SelfAssignmentKeepsTheBuffer) {
    TString text("keep me");
    const TString &alias = text;
    // With source and target on the same buffer, releasing the old one before taking the new one
    // would lose the text.
    text = alias;
    EXPECT_EQ(text, "keep me");
}

TEST(TString, AllocateBufferReusesAnUnsharedBufferOfTheSameSize) {
    TString text("abcd");
    const char16_t *units = text.Data();
    // The size is in bytes and includes the terminator: four units and the zero make 10, so the
    // buffer fits and is reused. 12 bytes need a new one.
    EXPECT_EQ(text.AllocateBuffer(10), units);
    EXPECT_NE(text.AllocateBuffer(12), units);
    EXPECT_EQ(text.ByteSize(), 12);
    EXPECT_EQ(text.AllocateBuffer(0), nullptr);

    TString shared("abcd");
    const TString holder = shared;
    // The size fits here too, but holder uses the same buffer, and writing into it would change
    // holder.
    EXPECT_NE(shared.AllocateBuffer(10), holder.Data());
    EXPECT_EQ(holder, "abcd");
}

TEST(TString, ResizeKeepsThePrefix) {
    TString text("abcdef");
    text.Resize(8);
    // The zero at index 3 closes the text right behind the three kept units.
    text.WritableData()[3] = 0;
    EXPECT_EQ(text, "abc");
}

TEST(TString, ConstructionWidensBytesWithSignExtension) {
    const char bytes[] = {'A', static_cast<char>(0x80), static_cast<char>(0xFF), 0};
    const TString text(bytes);
    ASSERT_EQ(text.Length(), 3);
    EXPECT_EQ(text.At(0), u'A');
    // A byte from 0x80 up is taken as a negative value and fills the upper half with ones: 0x80
    // becomes 0xFF80, not 0x0080.
    EXPECT_EQ(text.At(1), 0xFF80);
    EXPECT_EQ(text.At(2), 0xFFFF);
    EXPECT_EQ(TString("abcdef", 3), "abc");
    std::string longBytes(20, 'x');
    // A high byte far into a longer text must be widened in the same way, both on construction and
    // when the bytes are appended behind one unit.
    longBytes[17] = static_cast<char>(0xE9);
    const TString wide(longBytes.c_str());
    ASSERT_EQ(wide.Length(), 20);
    EXPECT_EQ(wide.At(16), u'x');
    EXPECT_EQ(wide.At(17), 0xFFE9);
    TString appended("a");
    appended += longBytes.c_str();
    EXPECT_EQ(appended.At(18), 0xFFE9);
}

TEST(TString, WideConstructionsStopAtZeroOrKeepTheLength) {
    const char16_t units[] = {u'a', u'b', 0, u'c'};
    // Pointer and view constructors end the text at the zero at index 2, even though the given
    // length is 4.
    EXPECT_EQ(TString(units, 4), "ab");
    EXPECT_EQ(TString(std::u16string_view(units, 4)), "ab");
    EXPECT_EQ(TString(units, 1), "a");

    // The constructor from std::u16string keeps the length of 4 but copies only up to the zero.
    // The 'c' at index 3 is therefore read back as 0.
    const TString sameLength(std::u16string(units, 4));
    ASSERT_EQ(sameLength.Length(), 4);
    EXPECT_EQ(sameLength.At(2), 0);
    EXPECT_EQ(sameLength.At(3), 0);
}

TEST(TString, Concatenation) {
    TString text("ab");
    const TString shared = text;
    // shared still uses the buffer at this point, so appending has to leave it untouched.
    text += TString("cd");
    text += "ef";
    text += u"gh";
    text.AppendChar(u'i');
    // Appending a zero unit adds nothing, so the text still ends with 'i'.
    text.AppendChar(0);
    EXPECT_EQ(text, "abcdefghi");
    EXPECT_EQ(shared, "ab");
    EXPECT_EQ(TString("x") + TString("y"), "xy");
    EXPECT_EQ(TString("x") + "z", "xz");
}

TEST(TString, OrdersByCodeUnitsButComparesCaseInsensitivelyByFoldedLetters) {
    EXPECT_LT(TString("ab"), TString("abc"));
    EXPECT_LT(TString("abc"), TString("abd"));
    // 'B' is 0x42 and 'a' is 0x61, so plain order puts the capital first; once case is folded, the
    // order turns round.
    EXPECT_LT(TString("B"), TString("a"));
    EXPECT_GT(TString("B").CompareNoCase(TString("a")), 0);
    EXPECT_LT(TString("a").CompareNoCase(TString("B")), 0);
    EXPECT_TRUE(TString("MiXeD").EqualsNoCase(TString("mixed")));
    EXPECT_FALSE(TString("mixed").EqualsNoCase(TString("mixe")));
    // Units compare as unsigned, so U+E000 sorts after 'z'.
    EXPECT_LT(TString("z"), TString(u"\uE000"));
}

TEST(TString, LogicalOrderComparesDigitRunsByValue) {
    // By code units "file10" would come first, since '1' is below '2'. By value 2 is below 10.
    EXPECT_TRUE(TString("file2").LessLogical(TString("file10")));
    EXPECT_FALSE(TString("file10").LessLogical(TString("file2")));
    EXPECT_EQ(TString("File10").CompareLogical(TString("file10")), 0);
}

TEST(TString, EqualityAgainstBytes) {
    EXPECT_TRUE(TString("abc") == "abc");
    // Both directions are needed: neither side may count as equal when it is merely the beginning
    // of the other.
    EXPECT_FALSE(TString("abc") == "ab");
    EXPECT_FALSE(TString("ab") == "abc");
    EXPECT_TRUE(TString("abc") != "abd");
    EXPECT_TRUE(TString() == "");
}

TEST(TString, PrefixAndSuffixTests) {
    const TString text("prefix-body");
    EXPECT_TRUE(text.StartsWith("prefix"));
    EXPECT_TRUE(text.StartsWith(TString()));
    EXPECT_TRUE(text.StartsWith(""));
    EXPECT_FALSE(text.StartsWith("prefix-body-longer"));
    EXPECT_TRUE(text.EndsWith(TString("body")));
    EXPECT_TRUE(text.EndsWith(u"-body"));
    // A suffix longer than the text must answer false and not look in front of the first unit.
    EXPECT_FALSE(TString("dy").EndsWith(TString("body")));
}

TEST(TString, FindCharForwardAndBackward) {
    const TString text("a/b/c");
    EXPECT_EQ(text.FindChar(u'/'), 1);
    EXPECT_EQ(text.FindChar(u'/', 2), 3);
    EXPECT_EQ(text.FindChar(u'x'), -1);
    EXPECT_EQ(text.FindChar(u'/', false, 0), 3);
    EXPECT_EQ(text.FindChar(u'/', false, 4), -1);
    // A start equal to the length, here 5, is allowed and finds nothing in either direction. A
    // start of 6 lies outside the text and throws.
    EXPECT_EQ(text.FindChar(u'a', false, 5), -1);
    EXPECT_EQ(text.FindChar(u'a', true, 5), -1);
    EXPECT_THROW(text.FindChar(u'a', 6), std::out_of_range);
    try {
        text.Find(TString("a"), 6);
        FAIL();
    } catch (const std::out_of_range &error) {
        EXPECT_STREQ(error.what(), "invalid string_view position");
    }
}

TEST(TString, FindText) {
    const TString text("one two one");
    EXPECT_EQ(text.Find(TString("one")), 0);
    EXPECT_EQ(text.Find(TString("one"), 1), 8);
    EXPECT_EQ(text.Find(u"three"), -1);
    // An empty text is found right at the start position.
    EXPECT_EQ(text.Find(TString(), 4), 4);
    EXPECT_TRUE(text.Contains(TString("two")));
    EXPECT_TRUE(text.Contains("e t"));
    EXPECT_FALSE(text.Contains("owt"));
}

TEST(TString, SearchesAndOrdersLongTextsCorrectly) {
    // Long enough that the block-wise search and comparison paths and their tails are all taken.
    const TString base(u"0123456789abcdefghij");
    // All 20 units of base differ, so a unit or a piece can be found only at its own position.
    // Near the end Mid clamps, and position 19 searches for "j" alone.
    for (std::int32_t position = 0; position < base.Length(); ++position) {
        EXPECT_EQ(base.FindChar(base.At(position)), position);
        EXPECT_EQ(base.Find(base.Mid(position, 3)), position);
        TString changed = base;
        // '~' is above all digits and letters, so the changed text sorts behind base wherever the
        // change is made. The write also detaches it from base.
        changed.WritableData()[position] = u'~';
        EXPECT_LT(base, changed) << position;
        EXPECT_FALSE(changed < base) << position;
        EXPECT_FALSE(changed == base) << position;
    }
    // The match ends exactly with the text, 17 + 3 = 20. "hijk" agrees up to that end and must not
    // be compared beyond it.
    EXPECT_EQ(base.Find(u"hij"), 17);
    EXPECT_EQ(base.Find(u"hijk"), -1);
    EXPECT_EQ(base.Find(u"0123456789abcdefghijk"), -1);
    // The attempt at 0 fails on its third unit, and the search must resume at 1, not behind the
    // units already matched.
    EXPECT_EQ(TString("aaab").Find(u"aab"), 1);
    EXPECT_FALSE(base < base.Mid(0));
    EXPECT_LT(base.Mid(0, 19), base);
    EXPECT_EQ(base, TString(u"0123456789abcdefghij"));
}

TEST(TString, MidClampsAndSharesTheWholeString) {
    const TString hello("hello");
    EXPECT_EQ(hello.Mid(2, TString::kToEnd), "llo");
    EXPECT_EQ(hello.Mid(2), "llo");
    EXPECT_EQ(hello.Mid(3, 10), "lo");
    EXPECT_EQ(hello.Mid(1, 0), "");
    // A start behind the end gives the empty string, unlike the searches, which throw.
    EXPECT_EQ(hello.Mid(7), "");
    // A range covering the whole text hands out the same buffer instead of a copy.
    EXPECT_EQ(hello.Mid(0, 5).Data(), hello.Data());
}

TEST(TString, SubStringCountsANegativeEndFromTheLength) {
    const TString abc("abc");
    // The end is exclusive, and -1 stands for 3 - 1 = 2, which leaves the units 0 and 1.
    EXPECT_EQ(abc.SubString(0, -1), "ab");
    EXPECT_EQ(abc.SubString(1, 1), "");
    EXPECT_EQ(abc.SubString(1, 3), "bc");
}

TEST(TString, SplitOffReturnsTheFrontAndKeepsTheRest) {
    TString pair("key=value");
    // The separator goes into neither part. Without one, the whole text is handed out and the
    // source becomes empty.
    EXPECT_EQ(pair.SplitOff(u'='), "key");
    EXPECT_EQ(pair, "value");

    TString single("novalue");
    EXPECT_EQ(single.SplitOff(u'='), "novalue");
    EXPECT_EQ(single, "");
}

TEST(TString, SplitKeepsEmptyPiecesAndGivesNoneForTheEmptyString) {
    struct Case {
        const char *text;
        const char *separator;
        std::vector<std::u16string> pieces;
    };
    // Each separator adds one piece, so the three commas of the first case give four pieces, the
    // last one empty. The empty text is the exception and gives no piece at all.
    const std::vector<Case> cases = {
        {"a,,b,", ",", {u"a", u"", u"b", u""}},
        {"", ",", {}},
        {"abc", ",", {u"abc"}},
        {",", ",", {u"", u""}},
        {"a::b::", "::", {u"a", u"b", u""}},
        {"x|y", "|", {u"x", u"y"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SPieces(TString(c.text).Split(TString(c.separator))), c.pieces) << c.text;
}

TEST(TString, JoinPutsTheSeparatorBetweenElements) {
    const std::vector<TString> parts = {TString("a"), TString("b"), TString("c")};
    EXPECT_EQ(TString::Join(parts, TString(", ")), "a, b, c");
    EXPECT_EQ(TString::Join(std::vector<TString>{}, TString(",")), "");
    EXPECT_EQ(TString::Join(parts), "abc");
    EXPECT_EQ(TString::JoinLength(parts, TString(", ")), 9);
}

TEST(TString, TrimRemovesBlanksTabsAndLineEnds) {
    EXPECT_EQ(TString(" \tx y\r\n").Trim(), "x y");
    EXPECT_EQ(TString("   ").Trim(), "");
    const TString clean("clean");
    // With nothing to remove, the result shares the buffer of the source.
    EXPECT_EQ(clean.Trim().Data(), clean.Data());
    EXPECT_EQ(TString("path///").TrimRight(u"/"), "path");
    EXPECT_EQ(TString("///").TrimRight(u"/"), "");
}

TEST(TString, ReplaceUnitAndText) {
    EXPECT_EQ(TString("a/b/c").Replace(u'/', TString("\\")), "a\\b\\c");
    const TString untouched("abc");
    EXPECT_EQ(untouched.Replace(u'/', TString("x")).Data(), untouched.Data());
    EXPECT_EQ(TString("/x/").ReplaceAll(u'/', TString()), "x");
    EXPECT_EQ(TString("a b  c").ReplaceAll(TString(" "), TString("%20")), "a%20b%20%20c");
    // The replacement is not searched again.
    EXPECT_EQ(TString("aa").ReplaceAll(TString("a"), TString("aa")), "aaaa");
    EXPECT_EQ(TString("abab").ReplaceAll(TString("ab"), TString()), "");
}

TEST(TString, CaseMappingMapsEveryCodePoint) {
    // U+1E900 takes two units, a surrogate pair, so case mapping has to go by code points and not
    // by single units.
    EXPECT_EQ(TString(u"ÄbC\U0001E900").ToLower(), TString(u"äbc\U0001E922"));
    // The sharp s maps to its single capital letter and not to "SS", so the text keeps its length.
    EXPECT_EQ(TString(u"straße").ToUpper(), TString(u"STRAẞE"));
}

TEST(TString, HashDoublesAndMixesEachUnit) {
    EXPECT_EQ(TString().Hash(), 0u);
    // Each unit is mixed in by doubling the hash and applying exclusive or: 'a' gives 97, doubled
    // 194, and with 'b' (98) the result is 160.
    EXPECT_EQ(TString("ab").Hash(), ((0u * 2) ^ 'a') * 2 ^ 'b');
    EXPECT_EQ(TString("ab").Hash(), TString(u"ab").Hash());
}
