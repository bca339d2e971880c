/*
 * Checks how a tempo and a time signature are read out of a free-text scene name. Both readers
 * take the first candidate that passes their range checks, going past earlier ones that fail, and
 * can report through an optional pointer which characters they used. When nothing qualifies they
 * give a no-value constant and a no-span constant. The signature comes back as one encoded number,
 * whose layout the last test pins down.
 */
#include "document/versions/SceneNameSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace NDocumentVersions {
namespace {

// The span is half open: {6, 13} in "Verse 120 BPM" covers "120 BPM", the unit included.
struct TTempoCase {
    const char16_t *name;
    float tempo;
    TSceneNameSpan span;
};

TEST(SceneNameSettings, TempoIsTheFirstQualifyingNumberBeforeBpm) {
    // 20 and 999 are accepted while 19.9 and 1000 are not. A number out of range does not end the
    // search: "10 BPM" is passed over and 128 is found. A comma works as the decimal sign, and the
    // unit matches in any case.
    const std::vector<TTempoCase> cases = {
        {u"Verse 120 BPM", 120.0f, {6, 13}},
        {u"verse 98,5bpm", 98.5f, {6, 13}},
        {u"Intro 10 BPM then 128 BPM", 128.0f, {18, 25}},
        {u"Bpm 140BpM end", 140.0f, {4, 10}},
        {u"999 BPM", 999.0f, {0, 7}},
        {u"20BPM", 20.0f, {0, 5}},
        // Two blanks end the walk at the second one: the number is a lone blank, read as 0.
        {u"120  BPM", kNoSceneTempo, kNoSceneNameSpan},
        {u"BPM", kNoSceneTempo, kNoSceneNameSpan},
        {u"Chorus", kNoSceneTempo, kNoSceneNameSpan},
        {u"", kNoSceneTempo, kNoSceneNameSpan},
        {u"19.9 BPM", kNoSceneTempo, kNoSceneNameSpan},
        {u"1000 BPM", kNoSceneTempo, kNoSceneNameSpan},
        {u"120-BPM", kNoSceneTempo, kNoSceneNameSpan},
    };
    for (const TTempoCase &c : cases) {
        TSceneNameSpan span{0, 0};
        EXPECT_EQ(STempoFromSceneName(TString(c.name), &span), c.tempo) << TString(c.name).ToStdString();
        EXPECT_EQ(span, c.span) << TString(c.name).ToStdString();
    }
}

TEST(SceneNameSettings, TempoSpanIsOptional) {
    EXPECT_EQ(STempoFromSceneName(TString(u"Verse 120 BPM")), 120.0f);
    EXPECT_EQ(STempoFromSceneName(TString(u"no tempo")), kNoSceneTempo);
}

struct TSignatureCase {
    const char16_t *name;
    std::int32_t code;
    TSceneNameSpan span;
};

TEST(SceneNameSettings, TimeSignatureIsTheFirstValidPairAroundASlash) {
    // A pair needs digits directly on both sides of the slash. Numerators above 99 count as 99, so
    // 150/4 gives 2 * 99 + 98 = 296, and leading zeros are ignored. The invalid 7/3 is skipped in
    // favour of the later 5/16.
    const std::vector<TSignatureCase> cases = {
        {u"Bridge 3/4", 200, {7, 10}},
        {u"6/8", 302, {0, 3}},
        {u"4/4 groove", 201, {0, 3}},
        {u"1/1", 0, {0, 3}},
        {u"99/16", 494, {0, 5}},
        {u"150/4", 296, {0, 5}},
        {u"A/B 3/4", 200, {4, 7}},
        {u"7/3 then 5/16", 400, {9, 13}},
        {u"007/04", 204, {0, 6}},
        {u"7/3", kNoTimeSignature, kNoSceneNameSpan},
        {u"0/4", kNoTimeSignature, kNoSceneNameSpan},
        {u"3 /4", kNoTimeSignature, kNoSceneNameSpan},
        {u"3/ 4", kNoTimeSignature, kNoSceneNameSpan},
        {u"3/32", kNoTimeSignature, kNoSceneNameSpan},
        {u"3/", kNoTimeSignature, kNoSceneNameSpan},
        {u"/4", kNoTimeSignature, kNoSceneNameSpan},
        {u"", kNoTimeSignature, kNoSceneNameSpan},
        {u"Outro", kNoTimeSignature, kNoSceneNameSpan},
    };
    for (const TSignatureCase &c : cases) {
        TSceneNameSpan span{0, 0};
        EXPECT_EQ(STimeSignatureFromSceneName(TString(c.name), &span), c.code) << TString(c.name).ToStdString();
        EXPECT_EQ(span, c.span) << TString(c.name).ToStdString();
    }
}

// Digit runs too long for 32 bits must not wrap into a small value: a huge numerator is still at
// least 99, a huge denominator is no power of two from 1 to 16.
TEST(SceneNameSettings, LongDigitRunsDoNotWrap) {
    // 4294967297 is 2^32 + 1 and would wrap to a numerator of 1.
    EXPECT_EQ(STimeSignatureFromSceneName(TString(u"4294967297/4")), SEncodeTimeSignature(99, 4));
    // 2^31 is the first value that no longer fits a signed 32-bit integer and would turn negative.
    EXPECT_EQ(STimeSignatureFromSceneName(TString(u"2147483648/4")), SEncodeTimeSignature(99, 4));
    // 2^32 + 4 would wrap to 4 and make this look like a valid 3/4.
    EXPECT_EQ(STimeSignatureFromSceneName(TString(u"3/4294967300")), kNoTimeSignature);
}

TEST(SceneNameSettings, EncodingAndValidity) {
    // The code is 99 times the power of two of the denominator, plus the numerator less one: 4/4
    // gives 2 * 99 + 3 = 201.
    EXPECT_EQ(SEncodeTimeSignature(4, 4), 201);
    EXPECT_EQ(SEncodeTimeSignature(3, 4), 200);
    EXPECT_EQ(SEncodeTimeSignature(6, 8), 302);
    EXPECT_EQ(SEncodeTimeSignature(99, 16), 494);
    // Encoding does not validate. A denominator of 3 counts as the power below it, giving 99 + 4 =
    // 103, and 0 counts as power -1, giving -99 + 4 = -95.
    EXPECT_EQ(SEncodeTimeSignature(5, 3), 103);
    EXPECT_EQ(SEncodeTimeSignature(5, 0), -95);

    EXPECT_FALSE(SIsValidTimeSignatureNumerator(0));
    EXPECT_TRUE(SIsValidTimeSignatureNumerator(1));
    EXPECT_TRUE(SIsValidTimeSignatureNumerator(99));
    EXPECT_FALSE(SIsValidTimeSignatureNumerator(100));
    // The loop runs past 32 to show that the next power of two is refused as well.
    for (std::int32_t d = -1; d <= 33; ++d)
        EXPECT_EQ(SIsValidTimeSignatureDenominator(d), d == 1 || d == 2 || d == 4 || d == 8 || d == 16) << d;
}

} // namespace
} // namespace NDocumentVersions
