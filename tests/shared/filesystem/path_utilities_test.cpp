/*
 * Covers the helpers that sit on top of path: the native form used for storage, parent and file
 * name, relative paths and the tests for one path lying inside another. Two families need to be
 * kept apart. is_inside() compares the elements as written, so a trailing separator or a "."
 * changes its answer, while is_inside_normalized() and is_same_or_inside() accept such spellings.
 * P() and S() convert from and to UTF-8, so the tables can hold plain text.
 */
#include "shared/filesystem/path_utilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace fs = zorvant::filesystem;

namespace {
fs::path P(const char *text) { return fs::u8path(text); }
std::string S(const fs::path &p) { return p.u8string(); }
} // namespace

// The native form is stored in the library database: these texts are a contract.
TEST(NativeForm, StoredForms) {
    // This is the lexically normal form without its trailing ".": "/a//b/./c/../" first becomes
    // "/a/b/." and then "/a/b". The separator in "//<mem>/" stays, since it is the root directory
    // and "//<mem>" without it is a different, relative path.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"/a//b/./c/../", "/a/b"},
        {"/a/b", "/a/b"},
        {"/a/b/", "/a/b"},
        {"/a/b/.", "/a/b"},
        {"/a/b//", "/a/b"},
        {"///a", "/a"},
        {"/", "/"},
        {"//", "/"},
        {"/.", "/"},
        {"/a/..", "/"},
        {"/..", "/.."},
        {"/a/../../b", "/../b"},
        {"", ""},
        {"a/..", "."},
        {".", "."},
        {"./", "."},
        {"./a/", "a"},
        {"a/b/../c", "a/c"},
        {"../a", "../a"},
        {"//server/share/", "//server/share"},
        {"//<mem>/x/./y/", "//<mem>/x/y"},
        {"//<mem>/", "//<mem>/"},
        {"//<mem>", "//<mem>"},
        {"/a\\b/c", "/a\\b/c"}, // a backslash is part of the name
        {"/tm\xC3\xBC/", "/tm\xC3\xBC"},
        {"/a/./../b", "/b"},
        {"/a/b/../../..", "/.."},
        {"/a/.b/..", "/a"}, // a two-unit name beginning with a dot is a name like any other
        {"/a/b./..", "/a"},
        {"/a/...", "/a/..."},
        {".../a", ".../a"},
        {"/a b/ c /", "/a b/ c "},
        {"//server", "//server"},
        {"//<mem>/..", "//<mem>/.."},
        {"//<mem>//a//", "//<mem>/a"},
    };
    for (const auto &[input, expected] : cases) {
        EXPECT_EQ(S(fs::native_form(P(input))), expected) << input;
    }
}

TEST(NativeForm, IsIdempotent) {
    // If a second pass changed the text, a stored form would no longer match itself after being
    // converted again.
    for (const char *input : {"/a//b/./c/../", "a/../", "//<m>/x/", "/..", "../.."}) {
        const fs::path once = fs::native_form(P(input));
        EXPECT_EQ(S(fs::native_form(once)), S(once)) << input;
    }
}

TEST(GenericForm, KeepsTheText) { EXPECT_EQ(S(fs::generic_form(P("/a\\b//c"))), "/a\\b//c"); }

TEST(PathUtilities, ParentAndFileNameIgnoreTrailingSeparators) {
    // A trailing separator or "." is dropped before the split, so "/a/b//." still has the name
    // "b". The root is its own name and has an empty parent, which ends a climb through the
    // parents.
    const std::vector<std::tuple<const char *, const char *, const char *>> cases = {
        {"/a/b", "/a", "b"},    {"/a/b/", "/a", "b"}, {"/a/b//.", "/a", "b"},
        {"/a/b/./", "/a", "b"}, {"/a", "/", "a"},     {"/", "", "/"},
        {"a", "", "a"},         {"a/", "", "a"},      {"//<m>/x/", "//<m>/", "x"},
    };
    for (const auto &[input, parent, name] : cases) {
        EXPECT_EQ(S(fs::parent_of(P(input))), parent) << input;
        EXPECT_EQ(S(fs::filename_of(P(input))), name) << input;
    }
}

TEST(PathUtilities, RelativeNative) {
    EXPECT_EQ(S(fs::relative_native(P("/a/b/c"), P("/a"))), "b/c");
    // Both sides are cleaned first: "/a/b/c/" and "/a/./" count as "/a/b/c" and "/a".
    EXPECT_EQ(S(fs::relative_native(P("/a/b/c/"), P("/a/./"))), "b/c");
    EXPECT_EQ(S(fs::relative_native(P("/a"), P("/a/"))), ".");
    EXPECT_EQ(S(fs::relative_native(P("/a/x"), P("/a/b"))), "../x");
    EXPECT_EQ(S(fs::relative_native(P("//<m>/a"), P("/a"))), ""); // nothing in common
}

TEST(PathUtilities, IsInside) {
    EXPECT_TRUE(fs::is_inside(P("/a/b"), P("/a")));
    EXPECT_TRUE(fs::is_inside(P("/a/b/c"), P("/a")));
    EXPECT_FALSE(fs::is_inside(P("/a"), P("/a/b")));
    EXPECT_FALSE(fs::is_inside(P("/a"), P("/a")));
    EXPECT_FALSE(fs::is_inside(P("/a//"), P("/a/"))); // compares equal
    EXPECT_FALSE(fs::is_inside(P("/ab"), P("/a")));   // whole names, not text prefixes
    EXPECT_FALSE(fs::is_inside(P("a/b"), P("a")));    // relative
    // An empty folder contains nothing, although its empty element list would be a prefix of any
    // other.
    EXPECT_FALSE(fs::is_inside(P("/a/b"), P("")));
    EXPECT_TRUE(fs::is_inside(P("//<m>/a/b"), P("//<m>/a")));
    EXPECT_FALSE(fs::is_inside(P("//<n>/a/b"), P("//<m>/a")));
    // Taken as written: the trailing separator of the folder is an extra "." element.
    EXPECT_FALSE(fs::is_inside(P("/a/b"), P("/a/")));
    EXPECT_FALSE(fs::is_inside(P("/a/./b"), P("/a/b")));
}

TEST(PathUtilities, IsInsideNormalized) {
    EXPECT_TRUE(fs::is_inside_normalized(P("/a/b"), P("/a/")));
    EXPECT_TRUE(fs::is_inside_normalized(P("/a/./b/c"), P("/a/b")));
    EXPECT_TRUE(fs::is_inside_normalized(P("/a/x/../b"), P("/a")));
    // The ".." cancels b and leaves "/a", which equals the folder and so is not inside it.
    EXPECT_FALSE(fs::is_inside_normalized(P("/a/b/.."), P("/a")));
    EXPECT_FALSE(fs::is_inside_normalized(P("/a/"), P("/a")));
}

TEST(PathUtilities, IsSameOrInside) {
    // Both spellings reduce to "/a/b"; here, unlike above, equality is enough.
    EXPECT_TRUE(fs::is_same_or_inside(P("/a/b"), P("/a//b/")));
    EXPECT_TRUE(fs::is_same_or_inside(P("/a/b/c"), P("/a/b")));
    EXPECT_FALSE(fs::is_same_or_inside(P("/a"), P("/a/b")));
}

TEST(PathUtilities, Predicates) {
    std::vector<fs::path> paths = {P("/a"), fs::path(), P("/b")};
    EXPECT_EQ(std::count_if(paths.begin(), paths.end(), fs::is_non_empty_path()), 2);
    // The predicate follows the element rule of path, so a doubled separator does not make two
    // paths unequal.
    EXPECT_TRUE(fs::is_equal_path()(P("/a//b"), P("/a/b")));
}
