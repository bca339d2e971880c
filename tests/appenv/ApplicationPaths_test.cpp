/*
 * Tests how the program finds itself and the folders around it: the development root, the
 * Resources folder of an installation and the test files folder. The two searches climb from a
 * given path towards the file system's root, so the tests build small trees and start somewhere
 * inside them. The last test works on the process-wide debug options and has to put them back.
 */
#include "appenv/ApplicationPaths.h"

#include "appenv/DebugOptions.h"
#include "appenv_test_support.h"

namespace fs = zorvant::filesystem;
using appenv_test::captured;
using appenv_test::freshFolder;

namespace {

fs::path zpath(const std::filesystem::path &p) { return fs::u8path(p.string()); }

// An empty file is enough, since the searches look at names and file kinds, not content.
void touch(const std::filesystem::path &p) { appenv_test::writeFile(p, ""); }

} // namespace

TEST(SExecutablePath, IsTheRunningProgram) {
    const auto executable = SExecutablePath();
    ASSERT_FALSE(executable.empty());
    // Ties the test to the name of its program: renaming the test binary means changing this too.
    EXPECT_EQ(executable.filename().native(), u"tests_appenv");
    EXPECT_EQ(SExecutableFolder().compare(executable.parent_path()), 0);
}

TEST(SFindDevelopmentRoot, NearestFolderWithBothDirectories) {
    const auto folder = freshFolder();
    std::filesystem::create_directories(folder / "tree/build_system_extensions");
    std::filesystem::create_directories(folder / "tree/products");
    std::filesystem::create_directories(folder / "tree/build/bin");
    touch(folder / "tree/build/bin/x");
    // Starts at a file and climbs through bin and build to tree, the first folder holding both
    // "build_system_extensions" and "products".
    EXPECT_EQ(SFindDevelopmentRoot(zpath(folder / "tree/build/bin/x")).compare(zpath(folder / "tree")), 0);
    // The detour through ".." must not lead the climb astray.
    EXPECT_EQ(SFindDevelopmentRoot(zpath(folder / "tree/build/../build/bin")).compare(zpath(folder / "tree")), 0);

    // A regular file in the place of one of the directories does not make a root.
    std::filesystem::create_directories(folder / "other/products");
    touch(folder / "other/build_system_extensions");
    EXPECT_TRUE(SFindDevelopmentRoot(zpath(folder / "other/products")).empty());
    // At the top there is no parent left, so the search has to end with an empty path.
    EXPECT_TRUE(SFindDevelopmentRoot(fs::path(u"/")).empty());
}

TEST(SFindResourcesFolder, NeedsASiblingProgramFolder) {
    const auto folder = freshFolder();
    std::filesystem::create_directories(folder / "install/Program");
    std::filesystem::create_directories(folder / "install/Resources/Extensions/tool/Resources");
    touch(folder / "install/Program/tool");
    EXPECT_EQ(SFindResourcesFolder(zpath(folder / "install/Program/tool")).compare(zpath(folder / "install/Resources")),
              0);
    // The inner Resources has no Program beside it: passed over, the search goes on upward.
    EXPECT_EQ(SFindResourcesFolder(zpath(folder / "install/Resources/Extensions/tool/x"))
                  .compare(zpath(folder / "install/Resources")),
              0);
    // Starts above the installation: the search climbs and does not look down into "install".
    EXPECT_TRUE(SFindResourcesFolder(zpath(folder)).empty());
}

TEST(STestFilesFolder, OptionWinsAndAnEmptyOptionIsAnError) {
    // A set of its own goes to the front and is popped at the end, so options the process already
    // had stay as they were.
    auto &store = SDebugOptions();
    const bool wasLoaded = store.mLoaded;
    store.mSets.emplace_front();
    store.mLoaded = true;
    // The quotes keep the blank inside the value; without them the option would end at
    // "/data/test".
    LOptionsHelper::ParseOptionText("\"-_TestFiles=/data/test files\"");
    EXPECT_EQ(STestFilesFolder().native(), u"/data/test files");
    LOptionsHelper::ParseOptionText("-_TestFiles");
    // Starts out non-empty, so the empty path checked below must come from the call.
    fs::path empty(u"unset");
    const auto lines = captured([&] { empty = STestFilesFolder(); });
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(lines, std::vector<std::string>{"TestEnv: '_TestFiles' option without parameter"});
    store.mSets.pop_front();
    store.mLoaded = wasLoaded;
}
