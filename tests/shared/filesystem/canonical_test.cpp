/*
 * Checks how canonical() turns a path into an absolute one without dots or links, first on real
 * folders and then on virtual filesystems. Results are compared as native text, so a trailing "/."
 * or a doubled slash counts as a difference. The fixture resolves its temporary folder first and
 * builds both inputs and expected paths on that result. In the tests of missing elements and of
 * too many links, the result is an empty path together with an error code.
 */
#include "shared/filesystem/canonical.h"

#include "shared/filesystem/memory_vfs.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/vfs_dispatch.h"
#include "test_support.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

namespace zorvant::filesystem {
namespace {

using testing::LogCapture;
using testing::TempFolder;

// Two error codes are equal only if their categories match too, so this expects codes of the
// generic category.
std::error_code code(std::errc value) { return std::make_error_code(value); }

// Creates the folders a/b and c in a new temporary folder for each test.
class Canonical : public ::testing::Test {
protected:
    void SetUp() override {
        boost::filesystem::create_directories(mTemp.utf8() + "/a/b");
        boost::filesystem::create_directories(mTemp.utf8() + "/c");
        std::error_code ec;
        // The temporary folder itself may lie behind a link.
        mBase = canonical(mTemp.root(), ec);
        ASSERT_FALSE(ec);
    }
    // Starts from the resolved root, so a result can differ from the expected text only through
    // the part below it.
    path base(const char *below) const { return mBase / u8path(below); }

    TempFolder mTemp;
    path mBase;
};

TEST_F(Canonical, ResolvesDotsAndKeepsATrailingDot) {
    struct Case {
        const char *below;
        const char *expected;
    };
    // A trailing slash turns into a last element ".". In "a//b/./../b" the empty element and the
    // dot are dropped, ".." leads back to a, and the last b gives a/b.
    const Case cases[] = {
        {"a/b", "a/b"},  {"a/b/", "a/b/."},    {"a/./b", "a/b"},
        {"a/../c", "c"}, {"a/b/../../c", "c"}, {"a//b/./../b", "a/b"},
    };
    for (const Case &c : cases) {
        std::error_code ec;
        EXPECT_EQ(canonical(base(c.below), ec).native(), base(c.expected).native()) << c.below;
        EXPECT_FALSE(ec) << c.below;
    }
    // ".." at the root is ignored.
    std::error_code ec;
    EXPECT_EQ(canonical(u8path("/../..") / mBase.relative_path() / u8path("c"), ec).native(), base("c").native());
}

TEST_F(Canonical, MissingElementGivesNoSuchFile) {
    std::error_code ec;
    EXPECT_TRUE(canonical(base("a/missing/b"), ec).empty());
    EXPECT_EQ(ec, code(std::errc::no_such_file_or_directory));
}

TEST_F(Canonical, FollowsLinksAndAppendsTheRemainingElements) {
    boost::filesystem::create_directory_symlink(mTemp.utf8() + "/a", mTemp.utf8() + "/to-a");
    // This target is relative, so it has to be resolved from c, the folder that holds the link,
    // and not from the current folder.
    boost::filesystem::create_directory_symlink("../a/b", mTemp.utf8() + "/c/to-b");
    std::error_code ec;
    EXPECT_EQ(canonical(base("to-a/b"), ec).native(), base("a/b").native());
    // The link is followed before "..": c/to-b leads to a/b, ".." to a, and b to a/b again.
    // Shortening the text first would give c/b, which does not exist.
    EXPECT_EQ(canonical(base("c/to-b/../b"), ec).native(), base("a/b").native());
    EXPECT_FALSE(ec);
}

TEST_F(Canonical, LinkLoopEndsWithTooManyLevels) {
    // A link may be created before its target exists, so the two can point at each other.
    boost::filesystem::create_symlink(mTemp.utf8() + "/loop2", mTemp.utf8() + "/loop1");
    boost::filesystem::create_symlink(mTemp.utf8() + "/loop1", mTemp.utf8() + "/loop2");
    std::error_code ec;
    EXPECT_TRUE(canonical(base("loop1/x"), ec).empty());
    EXPECT_EQ(ec, code(std::errc::too_many_symbolic_link_levels));

    // A pass after the 31st resolution is refused: a chain of 30 links resolves, one of 31 does not.
    for (int i = 0; i < 31; ++i) {
        // chain0 points at c and each later link at the one before, so chain29 takes 30
        // resolutions to reach c and chain30 takes 31.
        const std::string target = i == 0 ? mTemp.utf8() + "/c" : mTemp.utf8() + "/chain" + std::to_string(i - 1);
        boost::filesystem::create_directory_symlink(target, mTemp.utf8() + "/chain" + std::to_string(i));
    }
    EXPECT_EQ(canonical(base("chain29"), ec).native(), base("c").native());
    EXPECT_TRUE(canonical(base("chain30"), ec).empty());
    EXPECT_EQ(ec, code(std::errc::too_many_symbolic_link_levels));
}

TEST_F(Canonical, RelativePathStopsAtTheRoot) {
    // The current folder belongs to the whole process. Both relative paths are resolved while it
    // is changed, and it is put back before the results are compared.
    const boost::filesystem::path previous = boost::filesystem::current_path();
    boost::filesystem::current_path(mTemp.utf8() + "/a/b");
    std::error_code ec;
    const path ofDotDot = canonical(path(u".."), ec);
    // The surplus ".." elements stay at the root, from where the relative part of mBase leads down
    // to c again.
    path climbed = u8path("../../../../../../../../../../../../../../../..");
    climbed /= mBase.relative_path() / u8path("c");
    const path ofClimbed = canonical(climbed, ec);
    boost::filesystem::current_path(previous);
    EXPECT_EQ(ofDotDot.native(), base("a").native());
    EXPECT_EQ(ofClimbed.native(), base("c").native());
}

TEST(CanonicalVirtual, ResolvesInsideTheMemoryFilesystem) {
    // The registration is not tied to this scope, so the test has to remove it at the end or the
    // root would stay registered for later tests.
    ASSERT_TRUE(register_filesystem(path(u"//<mem>"), std::make_unique<MemoryFilesystem>()));
    std::error_code ec;
    create_directories(path(u"//<mem>/a/b"), ec);
    // The dot is dropped and ".." takes back the first a, which leaves a/b below the virtual root.
    EXPECT_EQ(canonical(path(u"//<mem>/a/./../a/b"), ec).native(), u"//<mem>/a/b");
    EXPECT_FALSE(ec);
    EXPECT_TRUE(canonical(path(u"//<mem>/a/x"), ec).empty());
    EXPECT_EQ(ec, code(std::errc::no_such_file_or_directory));
    unregister_filesystem(path(u"//<mem>"));
}

TEST(CanonicalVirtual, UnregisteredRootIsBuiltFromTheElements) {
    LogCapture log;
    std::error_code ec;
    // No element is found missing and none is followed; the refusal of the root stays in the code.
    EXPECT_EQ(canonical(path(u"//<none>/a/../b"), ec).native(), u"//<none>/b");
    // The code is set although the path is not empty, so an empty result is not the only sign of
    // an error; the code has to be checked.
    EXPECT_EQ(ec, detail::unhandled_vfs_error());
    EXPECT_NE(log.lines().find("unhandled virtual filesystem: "), std::string::npos);
}

} // namespace
} // namespace zorvant::filesystem
