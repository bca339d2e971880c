/*
 * Exercises texts with the placeholders $1 to $5 and the registry that finds a text by its class
 * name and key. Format copies the text while filling in arguments, within a bound of 1999 units,
 * and passes a substituted result through a replaceable hook. A text made on the fly carries a
 * fixed key and no class name, whereas a named one can be looked up under an id of the form
 * class::key.
 */
#include "shared/base/TText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The parentheses matter: with braces the two values would be taken as a list of two units.
TString Units(char16_t unit, int count) { return TString(std::u16string(count, unit)); }

std::string Utf8(const TString &text) { return text.ToStdString(); }

} // namespace

TEST(TText, FormatFillsNumberedPlaceholders) {
    const TString a("A"), b("B");
    struct Case {
        const char *text;
        const char *expected;
    };
    // $1 to $5 are placeholders, and those without an argument become empty. A "$" before any
    // other character, or at the end, stays as it is.
    const Case cases[] = {
        {"Invalid date format: $1", "Invalid date format: A"},
        {"$1 and $1", "A and A"},
        {"$2 before $1", "B before A"},
        {"$3$4$5", ""},
        {"$0 $6 $9 end$", "$0 $6 $9 end$"},
        {"$$5", "$"}, // the first "$" is plain, the second opens "$5", which is empty
        {"cost $$5!", "cost $!"},
        {"$$", "$$"},
        {"$1$", "A$"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Utf8(TText::Format(TText(c.text), a, b)), c.expected) << c.text;
}

TEST(TText, FormatIsBoundedOnlyWhenItSubstitutes) {
    const TString longText = Units(u'x', 5000);
    // Without a placeholder the text is returned whole, however long.
    EXPECT_EQ(TText::Format(TText(longText)).Length(), 5000);

    const TString expanded = TText::Format(TText("ab$1cd"), Units(u'y', 5000));
    // "ab" and 1997 units of the argument make up the 1999; the rest of the argument and "cd" are
    // dropped.
    ASSERT_EQ(expanded.Length(), 1999);
    EXPECT_EQ(expanded.Mid(0, 2), TString("ab"));
    EXPECT_EQ(expanded.Mid(2), Units(u'y', 1997));

    // A text that itself fills the buffer loses what comes after the 1999th unit.
    const TString cut = TText::Format(TText(TString("$1") + longText), TString("z"));
    ASSERT_EQ(cut.Length(), 1999);
    EXPECT_EQ(cut.At(0), u'z');
}

TEST(TText, FormatCopiesArgumentsUpToTheirFirstZeroUnit) {
    const std::u16string withZero = {u'a', 0, u'b'};
    EXPECT_EQ(TText::Format(TText("<$1>"), TString(withZero)), TString("<a>"));
}

TEST(TText, FormatPassesSubstitutedTextsThroughTheHook) {
    TTextHook &hook = STextHook();
    // The hook is shared by the whole process, so it is put back at the end of the test.
    const TTextHook saved = hook;
    // The hook is set from a lambda without captures, which can still reach a static variable but
    // not a local one.
    static std::uintptr_t seenContext;
    hook = {[](TString &result, std::uintptr_t context, const TString &substituted) {
                seenContext = context;
                result = TString("[") + substituted + TString("]");
            },
            42};
    EXPECT_EQ(TText::Format(TText("x$1"), TString("y")), TString("[xy]"));
    EXPECT_EQ(seenContext, 42u);
    // Nothing was substituted, so the hook is not called and no brackets appear.
    EXPECT_EQ(TText::Format(TText("no placeholder")), TString("no placeholder"));
    hook = saved;
}

TEST(TText, OnTheFlyTextHasNoIdentity) {
    const TText text("Illegal value for int attribute: $1");
    EXPECT_STREQ(text.Key(), "OnTheFlyText");
    EXPECT_STREQ(text.ClassName(), "");
    EXPECT_FALSE(text.HasKey());
    EXPECT_EQ(TText(u"wide \u00e9").Text(), TString(u"wide \u00e9"));
}

TEST(TText, FormattedCopyKeepsTheIdentity) {
    const TText source(TString("open $1 failed"), "AFile", "sErrorCantOpen");
    const TText formatted(source, TString("/tmp/x"));
    EXPECT_EQ(formatted.Text(), TString("open /tmp/x failed"));
    EXPECT_STREQ(formatted.ClassName(), "AFile");
    EXPECT_STREQ(formatted.Key(), "sErrorCantOpen");
    EXPECT_EQ(formatted.TextId(), TString("AFile::sErrorCantOpen"));
}

TEST(TText, RegistrationAppendsAndFirstIdWins) {
    // The registry may already hold texts from elsewhere in the program, so positions are counted
    // from its present size.
    const size_t before = STextRegistry().size();
    // The registry keeps the addresses of these objects, so they are static and outlive the test.
    static TText first("TTextTest", "sErrorTwice", u"first");
    static TText second("TTextTest", "sErrorTwice", u"second");
    static TText other("TTextTestOther", "sErrorTwice");
    ASSERT_EQ(STextRegistry().size(), before + 3);
    EXPECT_EQ(STextRegistry()[before], &first);
    EXPECT_EQ(STextRegistry()[before + 1], &second);
    // Both texts have the same id, and the one registered earlier is found.
    EXPECT_EQ(TText::Find(TString("TTextTest::sErrorTwice")), &first);
    EXPECT_EQ(TText::Find(TString("TTextTestOther::sErrorTwice")), &other);
    EXPECT_EQ(TText::Find(TString("TTextTest::sErrorNone")), nullptr);
    EXPECT_EQ(other.Text(), TString());
    EXPECT_EQ(TText::Format(other, TString("ignored")), TString());
}

TEST(TText, KeyPattern) {
    for (const char *key : {"sErrorRead", "sOsToday", "sControlOk", "sMenuShowInFolder", "sInfoTextUnsavedChanges",
                            "sAxShiftSymbolMac", "sManeuverTextCutClip", "sInfoTextHeaderX", "sError", "sDoc_x1"})
        EXPECT_TRUE(STextKeyMatchesPattern(key)) << key;
    // A lower-case letter or a hyphen right behind sError is refused, as is a digit right behind
    // sOs. The bare sError above passes.
    for (const char *key : {"", "s", "ErrorRead", "sErrorread", "sWarningX", "sError-X", "sOs1"})
        EXPECT_FALSE(STextKeyMatchesPattern(key)) << key;
}

TEST(TTextDeathTest, RegistrationRejectsNonAsciiNames) {
    // The two escaped bytes are a UTF-8 é. The empty pattern accepts any output, so only the end
    // of the child process counts, and the registry here stays unchanged.
    EXPECT_DEATH({ TText bad("Caf\xc3\xa9", "sErrorRead"); }, "");
}
