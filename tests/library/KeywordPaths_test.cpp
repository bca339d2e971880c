/*
 * Pins down the rules for keyword paths, texts whose levels are separated by '|'. Splitting and
 * making convert between a path and its list of levels, while the checks and replacements work on
 * whole paths. A replacement that cannot be done returns an empty path, so a caller has to test
 * for that before using the result. The list functions keep the order of their input.
 */
#include "library/KeywordPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Utf8(const std::vector<TString> &texts) {
    std::vector<std::string> result;
    for (const TString &text : texts)
        result.push_back(text.ToStdString());
    return result;
}

std::vector<TString> Texts(const std::vector<const char *> &texts) {
    return std::vector<TString>(texts.begin(), texts.end());
}

// A path is valid when no level is empty: "a||b" fails for its middle level, "|a" for its first.
// Blanks around a level do not matter here.
TEST(KeywordPaths, Validity) {
    for (const char *invalid : {"", "|", "|a", "a|", "a||b"})
        EXPECT_FALSE(SIsValidKeywordPath(TString(invalid))) << invalid;
    for (const char *valid : {"a", "a|b", " a | b ", "Drums|Kicks|Acoustic"})
        EXPECT_TRUE(SIsValidKeywordPath(TString(valid))) << valid;
}

TEST(KeywordPaths, SplitAndMakeTrimTheLevels) {
    EXPECT_EQ(Utf8(SSplitKeywordPath(TString(" Drums |\tKicks\n"))), (std::vector<std::string>{"Drums", "Kicks"}));
    // Splitting does not validate: three separators give four levels, empty ones included. The
    // empty text is the exception and gives no level at all.
    EXPECT_EQ(Utf8(SSplitKeywordPath(TString("a||b|"))), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_TRUE(SSplitKeywordPath(TString()).empty());
    EXPECT_EQ(SMakeKeywordPath(Texts({" Drums ", "Kicks\r"})).ToStdString(), "Drums|Kicks");
    EXPECT_TRUE(SMakeKeywordPath({}).IsEmpty());
}

TEST(KeywordPaths, AtOrBelowGoesByWholeLevels) {
    struct TCase {
        const char *mPath;
        const char *mOther;
        bool mResult;
    };
    // True means that mOther is mPath or lies below it. "a|bc" starts with the characters of "a|b"
    // but its second level differs, so it does not count. An invalid mPath matches nothing, not
    // even an equal text.
    const std::vector<TCase> cases = {
        {"a|b", "a|b", true}, {"a|b", "a|b|c", true}, {"a|b", "a|bc", false},
        {"a|b", "a", false},  {"a|", "a||x", false},  {"", "", false},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(SIsKeywordPathAtOrBelow(TString(c.mPath), TString(c.mOther)), c.mResult)
            << c.mPath << " " << c.mOther;
}

TEST(KeywordPaths, Replacements) {
    struct TCase {
        std::string mResult;
        std::string mExpected;
    };
    // Levels count from 0, so index 3 is past the end of "a|b|c". Levels that stay are trimmed as
    // well: " a | b " becomes "x|b". Part and leaf take a single level as the new text, whereas a
    // prefix may be replaced by several.
    const std::vector<TCase> cases = {
        {SReplaceKeywordPathPart(TString("a|b|c"), TString("x"), 1).ToStdString(), "a|x|c"},
        {SReplaceKeywordPathPart(TString(" a | b "), TString("x"), 0).ToStdString(), "x|b"},
        {SReplaceKeywordPathPart(TString("a|b|c"), TString("x"), 3).ToStdString(), ""},
        {SReplaceKeywordPathPart(TString("a|b|c"), TString("x"), -1).ToStdString(), ""},
        {SReplaceKeywordPathPart(TString("a|b|c"), TString("x|y"), 0).ToStdString(), ""},
        {SReplaceKeywordPathPart(TString("a||c"), TString("x"), 0).ToStdString(), ""},
        {SReplaceKeywordPathPart(TString("a|b"), TString(), 0).ToStdString(), ""},
        {SReplaceKeywordPathLeaf(TString("a|b"), TString("x")).ToStdString(), "a|x"},
        {SReplaceKeywordPathLeaf(TString("a"), TString("x")).ToStdString(), "x"},
        {SReplaceKeywordPathLeaf(TString("a|b"), TString()).ToStdString(), ""},
        {SReplaceKeywordPathLeaf(TString("a|b"), TString("x|y")).ToStdString(), ""},
        {SReplaceKeywordPathLeaf(TString("a|"), TString("x")).ToStdString(), ""},
        {SReplaceKeywordPathPrefix(TString("a|b|c"), TString("a|b"), TString("x")).ToStdString(), "x|c"},
        {SReplaceKeywordPathPrefix(TString("a|bc"), TString("a|b"), TString("x")).ToStdString(), ""},
        {SReplaceKeywordPathPrefix(TString("a|b"), TString("a|b"), TString("x")).ToStdString(), "x"},
        {SReplaceKeywordPathPrefix(TString("a|b|c"), TString("a"), TString("x|y")).ToStdString(), "x|y|b|c"},
        {SReplaceKeywordPathPrefix(TString("a|b"), TString("a"), TString("x|")).ToStdString(), ""},
        {SReplaceKeywordPathPrefix(TString("c|a|b"), TString("a|b"), TString("x")).ToStdString(), ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].mResult, cases[i].mExpected) << "case " << i;
}

TEST(KeywordPaths, RenamingAListKeepsTheOthersAndTheOrder) {
    const std::vector<TString> paths = Texts({"a|b|c", "x", "a|b", "a|bc", "a|b|d"});
    // Level 1 of each path at or below "a|b" becomes "B"; the others are copied unchanged.
    EXPECT_EQ(Utf8(SRenameKeywordPaths(paths, TString("a|b"), TString("B"), 1)),
              (std::vector<std::string>{"a|B|c", "x", "a|B", "a|bc", "a|B|d"}));
    // A level the paths do not have gives empty entries, which no caller takes for a keyword.
    EXPECT_EQ(Utf8(SRenameKeywordPaths(paths, TString("a|b"), TString("B"), 2)),
              (std::vector<std::string>{"a|b|B", "x", "", "a|bc", "a|b|B"}));
}

TEST(KeywordPaths, InvalidLinesAreRemoved) {
    // Stricter than the validity check: " b" is dropped for its leading blank, although that check
    // accepts " a | b ".
    EXPECT_EQ(Utf8(SRemoveInvalidKeywordPaths(Texts({"a", " b", "", "c||d", "e|f", "|g", "h|"}))),
              (std::vector<std::string>{"a", "e|f"}));
}

} // namespace
