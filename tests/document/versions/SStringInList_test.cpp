/*
 * Checks the lookup of a text in a null-terminated array of C strings, where a match must be exact
 * in case, length and blanks.
 */
#include "document/versions/SStringInList.h"

#include <gtest/gtest.h>

#include <vector>

namespace NDocumentVersions {
namespace {

TEST(SStringInList, ComparesUnitByUnitUpToTheNullEntry) {
    // The empty string is an ordinary entry and can be found; the null pointer is what ends the
    // list, so AfterTheEnd must never be reached.
    const char *const names[] = {"device:vst:instr:Kadrillo", "Ombrevox", "", nullptr, "AfterTheEnd"};
    const std::vector<std::pair<TString, bool>> cases = {{TString("Ombrevox"), true},
                                                         {TString("device:vst:instr:Kadrillo"), true},
                                                         {TString(""), true},
                                                         {TString("ombrevox"), false},
                                                         {TString("Ombrevox "), false},
                                                         {TString("Ombre"), false},
                                                         {TString("AfterTheEnd"), false}};
    for (const auto &[text, listed] : cases)
        EXPECT_EQ(SStringInList(names, text), listed) << text.ToStdString();
    // With the null entry first the list is empty, so even an empty text is not in it.
    const char *const none[] = {nullptr};
    EXPECT_FALSE(SStringInList(none, TString("")));
}

} // namespace
} // namespace NDocumentVersions
