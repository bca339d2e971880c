/*
 * Pins down how a class identity made of a numeric id and a name is built, compared and read from
 * text. The id belongs to the name: SetName, SetFromText and Parse look it up, giving 17 for "Int"
 * and 0 for a name without a number such as "Compound". The name constructor skips that lookup, so
 * the same name can stand for two unequal identities. Text that does not parse must throw and
 * leave the old value whole.
 */
#include "document/TClassId.h"

#include "shared/base/TException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The last SetName starts from id 17, so the 0 afterwards shows that a name without a number
// clears the old id instead of keeping it.
TEST(TClassId, TheNameConstructorDoesNotResolveTheIdButSetNameDoes) {
    TClassId classId(TString("Int"));
    EXPECT_EQ(classId.Id(), 0);
    EXPECT_EQ(classId.Name().ToStdString(), "Int");
    classId.SetName(TString("Int"));
    EXPECT_EQ(classId.Id(), 17);
    classId.SetName(TString("Compound"));
    EXPECT_EQ(classId.Id(), 0);
    EXPECT_EQ(classId.Name().ToStdString(), "Compound");
}

// Either half is enough: id 17 with an empty name is valid, and so is "Compound" with id 0. Only
// the default value, with neither, is invalid.
TEST(TClassId, IsValidWithAnIdOrAName) {
    EXPECT_FALSE(TClassId().IsValid());
    EXPECT_EQ(TClassId().Id(), 0);
    EXPECT_TRUE(TClassId().Name().IsEmpty());
    EXPECT_TRUE(TClassId(17, TString()).IsValid());
    EXPECT_TRUE(TClassId(TString("Compound")).IsValid());
}

// Both values are named "Int", but one has id 0 and the other 17, so comparing names alone would
// wrongly join them.
TEST(TClassId, EqualityNeedsIdAndNameAndTheOrderIsIdFirst) {
    const TClassId compoundInt(TString("Int"));
    const TClassId baseInt(17, TString("Int"));
    EXPECT_FALSE(compoundInt == baseInt);
    EXPECT_TRUE(compoundInt != baseInt);
    EXPECT_TRUE(baseInt == TClassId(17, TString("Int")));

    // Each pair is in strict order.
    const std::vector<std::pair<TClassId, TClassId>> ordered = {
        {TClassId(0, TString("Zebra")), TClassId(16, TString("Bool"))},
        {TClassId(0, TString("Ab")), TClassId(0, TString("Abc"))},
        {TClassId(0, TString("Abc")), TClassId(0, TString("Abd"))},
        {TClassId(0, TString("B")), TClassId(0, TString("a"))},
        {TClassId(), TClassId(0, TString("A"))},
    };
    // The pairs cover the id before the name ("Zebra" with 0 precedes "Bool" with 16), a prefix
    // before the longer name, and upper case before lower case, as 'B' is 0x42 and 'a' is 0x61.
    // Both directions are checked because an ordered container needs exactly one of them to hold.
    for (const auto &[less, greater] : ordered) {
        EXPECT_TRUE(less < greater) << less.Name().ToStdString() << " < " << greater.Name().ToStdString();
        EXPECT_FALSE(greater < less) << greater.Name().ToStdString();
    }
    EXPECT_FALSE(baseInt < baseInt);
}

TEST(TClassId, SetFromTextTakesTheNameBeforeAnOptionalColonAndDigits) {
    struct TCase {
        const char *mText;
        std::int32_t mId;
        const char *mName;
    };
    const std::vector<TCase> cases = {
        {"Float", 18, "Float"},   {"Int:5", 17, "Int"}, {"AudioTrack:12", 0, "AudioTrack"}, {"", 0, ""},
        {"Device:", 0, "Device"}, {":42", 0, ""},       {"List<Clip>", 0, "List<Clip>"},    {"9Lives", 0, "9Lives"},
    };
    // The digits after the colon are dropped: "Int:5" gives 17, not 5, and "AudioTrack:12" gives
    // 0. A name may start with a digit or hold angle brackets, and ":42" leaves both halves empty.
    for (const TCase &testCase : cases) {
        // Starting from a filled value shows that the cases expecting 0 or an empty name really
        // overwrite it.
        TClassId classId(17, TString("Int"));
        classId.SetFromText(TString(testCase.mText));
        EXPECT_EQ(classId.Id(), testCase.mId) << testCase.mText;
        EXPECT_EQ(classId.Name().ToStdString(), testCase.mName) << testCase.mText;
    }
    TClassId parsed;
    parsed.Parse(TString("Double:3"));
    EXPECT_TRUE(parsed == TClassId(23, TString("Double")));
}

TEST(TClassId, SetFromTextRejectsOtherUnitsAndLeavesTheClassIdAlone) {
    for (const char16_t *text :
         {u"A:1:2", u"My Class", u"Class:1a", u"Class: 1", u"A-B", u"Caf\u00e9", u"A_B", u"::"}) {
        // The start value differs from anything in the texts, so a name stored before the error
        // was noticed would show up in the comparison after the catch.
        TClassId classId(18, TString("Float"));
        try {
            classId.SetFromText(TString(text));
            ADD_FAILURE() << TString(text).ToStdString() << " was accepted";
        } catch (const TException &error) {
            EXPECT_EQ(error.GetKey().ToStdString(), "sErrorSyntax");
        }
        EXPECT_TRUE(classId == TClassId(18, TString("Float"))) << TString(text).ToStdString();
    }
}

} // namespace
