/*
 * Pins down how a path is split, joined, normalised, compared, hashed, converted and printed.
 * Texts mostly enter through P() as UTF-8 and leave through S(), so most expectations are plain
 * byte strings although the path holds UTF-16 units. Decomposition is checked against
 * boost::filesystem::path, the other tests against literal results. Equality rests on the elements
 * that iteration yields and not on the raw text, so iteration, compare() and hash_value() have to
 * agree with one another.
 */
#include "shared/filesystem/path.h"

#include "shared/filesystem/filesystem_error.h"
#include "test_support.h"

#include <boost/filesystem/path.hpp>
#include <boost/system/system_error.hpp>
#include <gtest/gtest.h>

#include <sstream>
#include <unordered_set>
#include <vector>

namespace fs = zorvant::filesystem;

namespace {

fs::path P(const char *text) { return fs::u8path(text); }

std::string S(const fs::path &p) { return p.u8string(); }

// Collects the elements in iteration order, which shows a root name, a root directory and a
// trailing "." as entries of their own.
std::vector<std::string> elements(const fs::path &p) {
    std::vector<std::string> result;
    for (const auto &element : p) {
        result.push_back(S(element));
    }
    return result;
}

} // namespace

// Boost's POSIX version-3 rules are the reference for taking paths apart. Boost's own quirks for a
// bare "//" and a three-unit "//x" are left out: here both are plain, and tested below.
TEST(Path, DecompositionFollowsBoostVersion3) {
    const std::vector<const char *> inputs = {
        "",     "/",           "a",         "a/",        "a//",          "/a",          "/a/",
        "/a/b", "///a",        "////a//b",  "a/b/.",     "a/./.",        "/a/b/.",      ".",
        "..",   "../a",        "a/..",      "/..",       ".profile",     "a.tar.gz",    "dir/a.b.c",
        "a\\b", "//<mem>",     "//<mem>/",  "//<mem>/a", "//<mem>//a/b", "//server/x/", "//server/x/y.txt",
        "x//y", "/a/.hidden/", "a/b//c///",
    };
    for (const char *input : inputs) {
        // The checks below do not print the input, so the trace adds it to a failure message.
        SCOPED_TRACE(input);
        const fs::path mine = P(input);
        const boost::filesystem::path theirs(input);
        EXPECT_EQ(S(mine.root_name()), theirs.root_name().string());
        EXPECT_EQ(S(mine.root_directory()), theirs.root_directory().string());
        EXPECT_EQ(S(mine.root_path()), theirs.root_path().string());
        EXPECT_EQ(S(mine.relative_path()), theirs.relative_path().string());
        EXPECT_EQ(S(mine.filename()), theirs.filename().string());
        EXPECT_EQ(S(mine.parent_path()), theirs.parent_path().string());
        EXPECT_EQ(S(mine.stem()), theirs.stem().string());
        EXPECT_EQ(S(mine.extension()), theirs.extension().string());
        EXPECT_EQ(mine.is_absolute(), theirs.is_absolute());
        std::vector<std::string> expected;
        for (const auto &element : theirs) {
            expected.push_back(element.string());
        }
        EXPECT_EQ(elements(mine), expected);
        std::vector<std::string> backwards;
        // Steps back before reading, because end() itself cannot be dereferenced. Inserting at the
        // front restores the forward order, so the same expected list serves both directions.
        for (auto it = mine.end(); it != mine.begin();) {
            --it;
            backwards.insert(backwards.begin(), S(*it));
        }
        EXPECT_EQ(backwards, expected);
    }
}

TEST(Path, ShortNetworkFormsAreNoRootNames) {
    EXPECT_TRUE(P("//").root_name().empty());
    EXPECT_EQ(elements(P("//")), std::vector<std::string>{"/"});
    EXPECT_TRUE(P("//").is_absolute());
    EXPECT_EQ(S(P("//x").root_name()), "//x");
    EXPECT_FALSE(P("//x").is_absolute());
    EXPECT_EQ(elements(P("//x")), std::vector<std::string>{"//x"});
}

TEST(Path, AbsoluteMeansARootDirectory) {
    EXPECT_TRUE(P("/a").is_absolute());
    EXPECT_TRUE(P("//server/x").is_absolute());
    EXPECT_TRUE(P("//<mem>/x").is_absolute());
    EXPECT_FALSE(P("//<mem>").is_absolute());
    EXPECT_FALSE(P("a/b").is_absolute());
    EXPECT_FALSE(P("\\a").is_absolute()); // a backslash is an ordinary character
}

TEST(Path, JoinsWithVersion3Append) {
    // A separator is added only where neither side brings one: "a/" with "b" and "a" with "/b"
    // both give "a/b". An empty right side adds nothing. Unlike in std::filesystem, an absolute
    // right side does not replace the left one, so "/a" with "/b/" gives "/a/b/".
    const std::vector<std::tuple<const char *, const char *, const char *>> cases = {
        {"a", "", "a"},    {"", "b", "b"},         {"a/", "b", "a/b"},        {"a", "/b", "a/b"},
        {"a", "b", "a/b"}, {"/a", "/b/", "/a/b/"}, {"//<m>", "x", "//<m>/x"},
    };
    for (const auto &[left, right, joined] : cases) {
        EXPECT_EQ(S(P(left) / P(right)), joined) << left << " / " << right;
    }
    fs::path self = P("a");
    // Source and target are the same object here, so the append must cope with its source changing
    // while the target grows.
    self /= self;
    EXPECT_EQ(S(self), "a/a");
    fs::path concatenated = P("a");
    concatenated += P("b");
    EXPECT_EQ(S(concatenated), "ab");
}

TEST(Path, LexicallyNormalForm) {
    // A ".." cancels the name before it, but neither a root nor another "..": in "a/b/../../.."
    // the first two cancel b and a, and the third stays. A trailing separator survives as a "."
    // element, which is why "/a//b/./c/../" ends as "/a/b/.".
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"", ""},
        {"/", "/"},
        {"/a//b/./c/../", "/a/b/."},
        {"./a", "a"},
        {"a/./b/", "a/b/."},
        {"a/..", "."},
        {"a/../", "."},
        {"a/b/../../..", ".."},
        {"../..", "../.."},
        {"/a/../..", "/.."},
        {"/..", "/.."},
        {"x/.a/..", "x"},
        {"//<m>/a/..", "//<m>/"},
        {"//<m>/..", "//<m>/.."},
        {"//<m>", "//<m>"},
        {"/a/.", "/a/."},
    };
    for (const auto &[input, normal] : cases) {
        EXPECT_EQ(S(P(input).lexically_normal()), normal) << input;
    }
}

TEST(Path, LexicallyRelative) {
    // Shared leading elements are dropped and the names left in the base turn into "..": "/a/x"
    // from "/a/b/c" shares "/" and "a", then b and c give "../../x". An empty result means that no
    // relative path exists, while "." means the same place.
    const std::vector<std::tuple<const char *, const char *, const char *>> cases = {
        {"/a/b/c", "/a", "b/c"}, {"/a", "/a", "."},     {"/a", "/a/b", ".."},    {"/a/x", "/a/b/c", "../../x"},
        {"a", "/a", ""},         {"/a/b", "/a/..", ""}, {"/a/b", "/a/b/.", "."},
    };
    for (const auto &[p, base, relative] : cases) {
        EXPECT_EQ(S(P(p).lexically_relative(P(base))), relative) << p << " from " << base;
    }
}

TEST(Path, RemoveAndReplaceTheFileName) {
    EXPECT_EQ(S(P("/a/b").remove_filename()), "/a");
    EXPECT_EQ(S(P("/a").remove_filename()), "/");
    EXPECT_EQ(S(P("a").remove_filename()), "");
    EXPECT_EQ(S(P("/a/b.txt").replace_extension(P("md"))), "/a/b.md");
    EXPECT_EQ(S(P("/a/b.txt").replace_extension()), "/a/b");
}

TEST(Path, CompareWalksElementsUnitByUnit) {
    EXPECT_EQ(P("/a//b").compare(P("/a/b")), 0); // separators are no elements
    EXPECT_EQ(P("//<m>/a").compare(P("//<m>//a")), 0);
    EXPECT_EQ(P("A").compare(P("a")), -1); // case matters
    EXPECT_EQ(P("a").compare(P("A")), 1);
    EXPECT_EQ(P("/a").compare(P("/a/b")), -1); // a prefix of elements is less
    // The elements are "/", "ab" against "/", "a", "b". The second pair decides, so the longer
    // element list on the right does not matter.
    EXPECT_EQ(P("/ab").compare(P("/a/b")), 1);
    EXPECT_NE(P("a\\b").compare(P("a/b")), 0); // a backslash is no separator
    EXPECT_NE(P("/").compare(P("\\")), 0);
    EXPECT_EQ(P("/a/").compare(P("/a")), 1); // the trailing "." is an element
    // Units above 0x7FFF order as unsigned values.
    EXPECT_EQ(fs::path(u"\uE000").compare(fs::path(u"a")), 1);
}

TEST(Path, EqualPathsHashEqualAndIterateAlike) {
    const std::vector<std::pair<const char *, const char *>> equal = {
        {"/a//b", "/a/b"}, {"////a", "/a"}, {"//<m>//x/", "//<m>/x//"}, {"a/b", "a//b"}};
    for (const auto &[left, right] : equal) {
        SCOPED_TRACE(std::string(left) + " ~ " + right);
        // Equal hashes are demanded only of paths that compare equal, so the test stops here if a
        // pair does not.
        ASSERT_EQ(P(left).compare(P(right)), 0);
        EXPECT_EQ(fs::hash_value(P(left)), fs::hash_value(P(right)));
        EXPECT_EQ(elements(P(left)), elements(P(right)));
    }
    EXPECT_NE(fs::hash_value(P("A")), fs::hash_value(P("a")));
    EXPECT_NE(fs::hash_value(P("/a/b")), fs::hash_value(P("/a/c")));

    // Lookup in the set needs hash and equality together: the doubled separator must change
    // neither.
    std::unordered_set<fs::path> set;
    set.insert(P("/x//y"));
    EXPECT_EQ(set.count(P("/x/y")), 1u);
}

TEST(Path, HashFollowsTheElementRule) {
    // One element "/" whose unit is hashed as 0x5C, 0: FNV-1a of the two bytes, mixed into seed 0.
    const uint64_t h = ((0x5CULL ^ 0xcbf29ce484222325ULL) * 0x100000001b3ULL ^ 0) * 0x100000001b3ULL;
    const uint64_t expected = 0 ^ (h + 0x9e3779b9ULL);
    EXPECT_EQ(fs::hash_value(P("/")), expected);
    // An empty path has no elements, so nothing is mixed into the seed of 0.
    EXPECT_EQ(fs::hash_value(fs::path()), 0u);
}

TEST(Path, ReverseIterationYieldsTheElementsBackwards) {
    const fs::path p = P("//<m>/a/b/");
    std::vector<std::string> backwards;
    for (auto it = p.rbegin(); it != p.rend(); ++it) {
        backwards.push_back(S(*it));
    }
    EXPECT_EQ(backwards, (std::vector<std::string>{".", "b", "a", "/", "//<m>"}));
}

TEST(Path, IteratorsOfDifferentPathObjectsDiffer) {
    const fs::path a = P("/x");
    const fs::path b = P("/x");
    // Iterators compare by the path object they belong to, not by its text. A loop must therefore
    // take begin() and end() from the same object, not from two equal temporaries.
    EXPECT_NE(a.begin(), b.begin());
    EXPECT_EQ(a.begin(), a.begin());
}

TEST(Path, Utf8Conversion) {
    EXPECT_TRUE(fs::u8path("").empty());
    EXPECT_EQ(fs::path().u8string(), "");
    const fs::path umlaut = fs::u8path("/tm\xC3\xBC/\xF0\x9F\x98\x80");
    // The two-byte sequence becomes one unit and the four-byte one a surrogate pair.
    EXPECT_EQ(umlaut.native(), u"/tm\u00FC/\U0001F600");
    EXPECT_EQ(fs::to_utf8(umlaut), "/tm\xC3\xBC/\xF0\x9F\x98\x80");
    EXPECT_EQ(SPathToGenericUtf8(P("/a\\b/c")), "/a\\b/c");
    EXPECT_EQ(SPathToWString(P("/a")), u"/a");
}

TEST(Path, InvalidTextIsRefusedRatherThanReplaced) {
    try {
        fs::u8path("/a\xFF");
        FAIL() << "no exception";
    } catch (const boost::system::system_error &error) {
        EXPECT_NE(std::string(error.what()).find("boost::filesystem::path codecvt to wstring"), std::string::npos);
    }
    // A high surrogate without a low one after it has no UTF-8 form. The way out has its own
    // message, with "string" in place of "wstring".
    try {
        (void)fs::path(u"/a\xD800").u8string();
        FAIL() << "no exception";
    } catch (const boost::system::system_error &error) {
        EXPECT_NE(std::string(error.what()).find("boost::filesystem::path codecvt to string"), std::string::npos);
    }
    EXPECT_THROW(fs::u8path("\xE2\x82"), boost::system::system_error); // cut off sequence
}

TEST(Path, StreamInserterQuotesAndEscapes) {
    // The '&' is the escape character: it precedes a quote or another '&', and a control character
    // becomes &x with two hex digits. U+0085 and U+009F count as control characters, while U+00A0
    // is written as it is.
    const struct {
        const char *mPath;
        const char *mWritten;
    } cases[] = {
        {"/a \"b\" & c", "\"/a &\"b&\" && c\""},
        // A line end in a file name cannot start a line of its own.
        {"/x\n2026-01-01T00:00:00.000000: error: forged", "\"/x&x0A2026-01-01T00:00:00.000000: error: forged\""},
        {"/\r\t\x1B[2J\x7F", "\"/&x0D&x09&x1B[2J&x7F\""},
        {"/next\xC2\x85line \xC2\x9F \xC2\xA0 \xC3\xA9", "\"/next&x85line &x9F \xC2\xA0 \xC3\xA9\""},
        // What looks like an escape in a name is told apart by its doubled '&'.
        {"/&x0A", "\"/&&x0A\""},
    };
    for (const auto &c : cases) {
        std::ostringstream stream;
        stream << fs::u8path(c.mPath);
        EXPECT_EQ(stream.str(), c.mWritten);
    }
}

TEST(Path, LogLinesWriteThePathQuoted) {
    zorvant::filesystem::testing::LogCapture capture;
    zorvant::logging::openLine(zorvant::logging::kError) << "at " << P("/a \"&\" b");
    {
        // The block ends the life of the named line before the capture is read.
        zorvant::logging::LogLine line = zorvant::logging::openLine(zorvant::logging::kWarn, "dev");
        line << P("//<mem>/x");
    }
    // In the first path the three characters "&" between a and b grow to six, because the two
    // quotes and the '&' each get an '&' in front.
    EXPECT_EQ(capture.lines(), "default|4|at \"/a &\"&&&\" b\"\ndev|3|\"//<mem>/x\"\n");
}

TEST(Path, TrashFolderSuffix) { EXPECT_EQ(S(fs::detail::trash_folder_suffix()), "/.trash"); }

TEST(FilesystemError, MessageShapes) {
    const std::error_code code = std::make_error_code(std::errc::no_such_file_or_directory);
    const fs::filesystem_error withPath("status() failed", P("/x/y"), code);
    EXPECT_EQ(std::string(withPath.what()), "status() failed: /x/y: " + code.message());
    EXPECT_EQ(withPath.code(), code);
    EXPECT_EQ(S(withPath.path1()), "/x/y");
    EXPECT_TRUE(withPath.path2().empty());

    const fs::filesystem_error withoutMessage("", code);
    // An empty part is left out together with its ": ", so no stray separator remains.
    EXPECT_EQ(std::string(withoutMessage.what()), code.message());
    const fs::filesystem_error withoutPath("copy", code);
    EXPECT_EQ(std::string(withoutPath.what()), "copy: " + code.message());

    const fs::filesystem_error copy = withPath;
    EXPECT_STREQ(copy.what(), withPath.what());
    // A path that is not valid UTF-16 still gives a message.
    const fs::filesystem_error odd("status() failed", fs::path(u"/\xD800"), code);
    // The bytes are U+FFFD in UTF-8. The message puts it in place of the lone surrogate, where
    // u8string() would throw; an error object has to be able to describe such a path too.
    EXPECT_NE(std::string(odd.what()).find("\xEF\xBF\xBD"), std::string::npos);
}
