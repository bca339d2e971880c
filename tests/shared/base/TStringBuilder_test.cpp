/*
 * Exercises a growing buffer of UTF-16 units whose capacity is kept apart from its length. WriteAt
 * stores units at a given position and leaves the length alone, while the Append family writes at
 * the length and moves it on. ToString turns the result into a TString, which most tests compare
 * with a literal.
 */
#include "shared/base/TStringBuilder.h"

#include "shared/base/TString.h"

#include "shared/base/TStringPrinter.h"

#include <gtest/gtest.h>

TEST(TStringBuilder, NeverReservedGivesTheEmptyString) {
    const TStringBuilder builder;
    EXPECT_EQ(builder.ToString(), "");
    EXPECT_EQ(builder.Capacity(), 0);
    EXPECT_EQ(builder.Data(), nullptr);
}

TEST(TStringBuilder, CapacityDoublesFrom32Units) {
    TStringBuilder builder;
    builder.Reserve(1);
    EXPECT_EQ(builder.Capacity(), 32);
    TStringBuilder larger(33);
    // 33 units do not fit into 32, so the capacity doubles to 64; 65 then needs 128, where the
    // request for 100 already fits.
    EXPECT_EQ(larger.Capacity(), 64);
    larger.Reserve(65);
    EXPECT_EQ(larger.Capacity(), 128);
    larger.Reserve(100);
    EXPECT_EQ(larger.Capacity(), 128);

    const TStringBuilder fromText(TString(u"0123456789012345678901234567890123456789"));
    EXPECT_EQ(fromText.Capacity(), 64);
    EXPECT_EQ(fromText.Length(), 40);
}

TEST(TStringBuilder, GrowingKeepsWhatWasWritten) {
    TStringBuilder builder;
    // 100 units take the capacity from 32 over 64 to 128, and each step has to carry the earlier
    // units along. The last one is 'a' + 21, a 'v'.
    for (int i = 0; i < 100; ++i)
        builder.AppendChar(static_cast<char16_t>(u'a' + i % 26));
    const TString text = builder.ToString();
    ASSERT_EQ(text.Length(), 100);
    EXPECT_EQ(text.At(0), u'a');
    EXPECT_EQ(text.At(99), u'a' + 99 % 26);
}

TEST(TStringBuilder, WriteAtAnswersThePositionBehindTheRun) {
    TStringBuilder builder;
    // A length of -1 means up to the terminating zero, here 4 units.
    EXPECT_EQ(builder.WriteAt(0, u"text", -1), 4);
    EXPECT_EQ(builder.Length(), 0);
    EXPECT_EQ(builder.WriteAt(4, "\xFF!"), 6);
    EXPECT_EQ(builder.WriteAt(6, u"x", 0), 6);
    builder.Append(u"abc", 0);
    EXPECT_EQ(builder.Length(), 0);
    // The length is still 0, so this overwrites what WriteAt stored at the front.
    builder.Append(u"text", 4);
    builder.Append(TString("+"));
    builder.Append("more");
    EXPECT_EQ(builder.ToString(), "text+more");
    EXPECT_TRUE(builder.Equals(TString("text+more")));
    EXPECT_FALSE(builder.Equals(TString("text+mor")));
}

TEST(TStringBuilder, AppendingItsOwnUnitsSurvivesGrowth) {
    TStringBuilder builder(TString(u"0123456789012345678901234567890"));
    // 31 units fit into 32, but 62 need 64. The source lies in the very buffer being replaced, so
    // its units must stay readable until they are copied.
    builder.Append(builder.Data(), builder.Length());
    EXPECT_EQ(builder.ToString(), TString(u"01234567890123456789012345678900123456789012345678901234567890"));
    EXPECT_EQ(builder.Capacity(), 64);
}

TEST(TStringBuilder, AppendNumberWritesPlainDecimals) {
    TStringBuilder builder;
    builder.AppendNumber(0);
    builder.AppendChar(u' ');
    builder.AppendNumber(-15);
    builder.AppendChar(u' ');
    // The smallest int is written as a difference because 2147483648 does not fit into an int; for
    // the same reason it cannot simply be negated when printed.
    builder.AppendNumber(-2147483647 - 1);
    EXPECT_EQ(builder.ToString(), "0 -15 -2147483648");
}

TEST(TStringBuilder, ClearKeepsTheCapacity) {
    TStringBuilder builder(TString("abc"));
    builder.RemoveLast();
    EXPECT_EQ(builder.ToString(), "ab");
    builder.Clear();
    EXPECT_EQ(builder.ToString(), "");
    EXPECT_EQ(builder.Capacity(), 32);
}

TEST(TStringBuilder, ToStringEndsAtAnEmbeddedZeroUnit) {
    TStringBuilder builder;
    builder.Append(u"ab\0cd", 5);
    EXPECT_EQ(builder.Length(), 5);
    EXPECT_EQ(builder.ToString(), "ab");
}

TEST(TStringBuilder, AssignReplacesTheContents) {
    TStringBuilder empty;
    // Assigning nothing to a fresh builder must not allocate.
    empty.Assign(u"", 0);
    EXPECT_EQ(empty.Capacity(), 0);

    TStringBuilder builder(TString("long text here"));
    builder.Assign(u"xy", 2);
    EXPECT_EQ(builder.ToString(), "xy");
    EXPECT_EQ(builder.Capacity(), 32);
}

TEST(TStringBuilder, CopiesAreIndependent) {
    TStringBuilder original(TString("one"));
    TStringBuilder copy = original;
    copy.Append("two");
    EXPECT_EQ(original.ToString(), "one");
    EXPECT_EQ(copy.ToString(), "onetwo");
    TStringBuilder moved = std::move(copy);
    EXPECT_EQ(moved.ToString(), "onetwo");
}
