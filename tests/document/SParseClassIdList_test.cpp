/*
 * Splits comma-separated class lists and compares the resulting names and ids with the expected
 * ones. The text between commas is kept as it stands, with its spaces and empty parts, and no name
 * is looked up as a base type.
 */
#include "document/SParseClassIdList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Names(const char *list) {
    std::vector<std::u16string> names;
    for (const TClassId &id : SParseClassIdList(list)) {
        // Checked here so that each list run through this helper also proves that its ids stay 0.
        EXPECT_EQ(id.Id(), 0);
        names.emplace_back(id.Name().View());
    }
    return names;
}

TEST(SParseClassIdList, SplitsAtEveryCommaWithoutTrimming) {
    // A list has one name more than it has commas, so "A,,B," gives four names and the empty text
    // gives one empty name. A null list gives none.
    const std::vector<std::pair<const char *, std::vector<std::u16string>>> cases = {
        {"MidiTrack", {u"MidiTrack"}},
        {"AudioTrack,MidiTrack,ReturnTrack", {u"AudioTrack", u"MidiTrack", u"ReturnTrack"}},
        {"InstrumentYorra, MidiTrack", {u"InstrumentYorra", u" MidiTrack"}},
        {"A,,B,", {u"A", u"", u"B", u""}},
        {",", {u"", u""}},
        {"", {u""}},
        {nullptr, {}}};
    for (const auto &[list, expected] : cases)
        EXPECT_EQ(Names(list), expected) << (list != nullptr ? list : "null");
}

TEST(SParseClassIdList, KeepsBaseTypeNamesAsClassNames) {
    // Not looked up: a base-type name in a class list is a compound class name with id 0.
    const std::vector<TClassId> ids = SParseClassIdList("Bool");
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], TClassId(0, TString("Bool")));
}

} // namespace
