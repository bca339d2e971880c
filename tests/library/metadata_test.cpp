/*
 * Checks how a Metadata object keeps values under a key: a sorted set of either integers or
 * strings, whose type is settled by the first value written. Reading a missing key, or a key of
 * the other type, gives an empty set, while writing or removing with the other type ends the
 * process. Further tests cover dropping the keys that count as transient and writing value sets as
 * text.
 */
#include "library/metadata.h"

#include "assertion_report.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zorvant::oxil_library {
namespace {

const MetadataKeyId kKeyword = keyId("Keyw");
const MetadataKeyId kFactorySample = keyId("ZrFS");

TEST(Metadata, DefaultHasNoValuesVersionOrType) {
    const Metadata metadata;
    EXPECT_TRUE(metadata.mValues.empty());
    EXPECT_EQ(metadata.mMdVersion, -1);
    EXPECT_EQ(metadata.mFileType, 0x2D2D2D2Du);
}

TEST(Metadata, AddSetAndRemoveValues) {
    Metadata metadata;
    // The calls return the object, so they can be chained. The second 5 is absorbed by the set.
    metadata.addIntValue(kFactorySample, 5).addIntValue(kFactorySample, 5).addIntValue(kFactorySample, -7);
    EXPECT_EQ(metadata.intValues(kFactorySample), (MetadataIntValues{-7, 5}));

    metadata.addStringValue(kKeyword, "b").addStringValue(kKeyword, "a").addStringValue(kKeyword, "B");
    // Case counts, so "b" and "B" are separate values, and "B" (0x42) sorts before "a" (0x61).
    EXPECT_EQ(metadata.stringValues(kKeyword), (MetadataStringValues{"B", "a", "b"}));
    metadata.setStringValue(kKeyword, "x");
    EXPECT_EQ(metadata.stringValues(kKeyword), (MetadataStringValues{"x"}));

    metadata.removeIntValue(kFactorySample, 99);
    EXPECT_EQ(metadata.intValues(kFactorySample), (MetadataIntValues{-7, 5}));
    metadata.removeIntValue(kFactorySample, 5).removeIntValue(kFactorySample, -7);
    // Removing the last value removes the key as well, so no empty set stays behind in mValues.
    EXPECT_FALSE(metadata.mValues.contains(kFactorySample));
    EXPECT_TRUE(metadata.intValues(kFactorySample).empty());
    // Removing from a key that is not there must not create it; the one entry counted is the
    // keyword.
    metadata.removeStringValue(keyId("titl"), "x");
    EXPECT_EQ(metadata.mValues.size(), 1u);
}

TEST(Metadata, ReadingTheOtherTypeGivesAnEmptySet) {
    Metadata metadata;
    metadata.addStringValue(kKeyword, "a");
    EXPECT_TRUE(metadata.intValues(kKeyword).empty());
    EXPECT_EQ(metadata.stringValues(kKeyword), (MetadataStringValues{"a"}));
    // Both misses return a reference to the same empty set, which is why the addresses are equal.
    EXPECT_EQ(&metadata.intValues(kKeyword), &metadata.intValues(keyId("none")));
}

TEST(Metadata, StringValueIsTheSmallestOrTheDefault) {
    Metadata metadata;
    metadata.addStringValue(kKeyword, "b").addStringValue(kKeyword, "a");
    EXPECT_EQ(metadata.stringValue(kKeyword, "d"), "a");
    EXPECT_EQ(metadata.stringValue(keyId("titl"), "d"), "d");
}

TEST(Metadata, RemoveTransientKeysKeepsUserValues) {
    Metadata metadata;
    metadata.addStringValue(kKeyword, "a")
        .addStringValue(keyId("UKey"), "u")
        .addIntValue(keyId("PxFD"), 1)
        .addStringValue(keyId("zzzz"), "unknown");
    // "Keyw" goes because its key is transient, and the unregistered "zzzz" goes too, in line with
    // the registry's placeholder being transient. The result tells whether something was removed,
    // so a second call gives false.
    EXPECT_TRUE(metadata.removeTransientKeys());
    EXPECT_EQ(metadata.mValues.size(), 2u);
    EXPECT_TRUE(metadata.mValues.contains(keyId("UKey")));
    EXPECT_TRUE(metadata.mValues.contains(keyId("PxFD")));
    EXPECT_FALSE(metadata.removeTransientKeys());
}

TEST(Metadata, ValuesText) {
    const std::vector<std::pair<MetadataValues, std::string>> cases = {
        {MetadataIntValues{}, "[]"},
        {MetadataIntValues{-5}, "-5"},
        {MetadataIntValues{1, 20}, "[1, 20]"},
        {MetadataStringValues{}, "[]"},
        {MetadataStringValues{"a b"}, "'a b'"},
        {MetadataStringValues{"a", "b"}, "['a', 'b']"},
    };
    for (const auto &[values, expected] : cases) {
        std::ostringstream stream;
        // The stream is set to hex to show that values are written in decimal regardless: 20 must
        // not become 14.
        stream << std::hex << values;
        EXPECT_EQ(stream.str(), expected);
    }
}

TEST(Metadata, ValueTypeOfAnEmptyVariantThrows) {
    EXPECT_EQ(metadataValueType(MetadataIntValues{}), kIntValueType);
    EXPECT_EQ(metadataValueType(MetadataStringValues{}), kStringValueType);
    // A default-constructed MetadataValues holds neither set, so it has no type to report.
    EXPECT_THROW(metadataValueType(MetadataValues()), estd::bad_variant_access);
}

TEST(MetadataDeathTest, WritingTheOtherTypeEndsTheProcess) {
    // This is a regular expression matched against the failed assertion's source text, hence the
    // escaped parentheses. Renaming iKey or rewording that condition breaks the match.
    const char *expected = "estd::holds_alternative<std::set<T>>\\(iKey->second\\)";
    // EXPECT_DEATH matches what the dying process writes to stderr, so the redirection has to be
    // part of the statement that runs there.
    EXPECT_DEATH(reportAssertionsToStderr();
                 Metadata().addStringValue(kKeyword, "a").addIntValue(kKeyword, 1), expected);
    EXPECT_DEATH(reportAssertionsToStderr();
                 Metadata().addIntValue(kFactorySample, 1).setStringValue(kFactorySample, "a"), expected);
    EXPECT_DEATH(reportAssertionsToStderr();
                 Metadata().addIntValue(kFactorySample, 1).removeStringValue(kFactorySample, "a"), expected);
}

} // namespace
} // namespace zorvant::oxil_library
