/*
 * Checks how a VST3 candidate path is resolved to a module file. The fixture gives a test its
 * folder in mRoot, bundle() fills the Linux arch folder of a bundle there, and the test compares
 * the layout, module, error and folder that locate_vst3_module returns. A bundle without a clear
 * choice yields an empty module path and no error, while a lookup that fails carries an error
 * code. The last test reads bundles from the build tree instead.
 */
#include "platform/vst3_bundle.h"

#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;
using zorvant::platform::locate_vst3_module;
using zorvant::platform::Vst3BundleLayout;

namespace {

class Vst3Bundle : public ::testing::Test {
protected:
    void SetUp() override { mRoot = zorvant::testing::FreshTestFolder(); }

    // A bundle folder with the given files in Contents/x86_64-linux (folders end in '/').
    fs::path bundle(const std::string &name, const std::vector<std::string> &entries) {
        // Calling this again with the same name adds to the existing folder, so a caller that
        // reuses a name has to remove the bundle first.
        const fs::path root = mRoot / name;
        const fs::path folder = root / "Contents" / "x86_64-linux";
        fs::create_directories(folder);
        for (const std::string &entry : entries) {
            if (entry.ends_with('/')) {
                fs::create_directories(folder / entry);
            } else {
                // The content is a placeholder: these tests locate files and never load them.
                std::ofstream(folder / entry) << "module";
            }
        }
        return root;
    }

    fs::path mRoot;
};

} // namespace

TEST_F(Vst3Bundle, ResolvesTheModuleFile) {
    struct Case {
        const char *what;
        std::string bundleName;
        std::vector<std::string> entries;
        Vst3BundleLayout layout;
        // The empty string also selects the branch below that expects found() to be false.
        const char *module; // relative to Contents/x86_64-linux; empty when none is found
    };
    // Where two .so files lie side by side, the one named after the bundle decides: A.so beside
    // B.so in A.vst3 gives A.so, but B.so beside C.so gives kSeveralModules and no path.
    const std::vector<Case> cases = {
        {"named module wins over others", "A.vst3", {"A.so", "B.so"}, Vst3BundleLayout::kNamedModule, "A.so"},
        {"single other module", "A.vst3", {"B.so", "notes.txt"}, Vst3BundleLayout::kSingleModule, "B.so"},
        {"two other modules", "A.vst3", {"B.so", "C.so"}, Vst3BundleLayout::kSeveralModules, ""},
        {"extension is case-sensitive", "A.vst3", {"b.SO"}, Vst3BundleLayout::kNoModule, ""},
        {"a folder is no module", "A.vst3", {"B.so/", "A.so/"}, Vst3BundleLayout::kNoModule, ""},
        {"empty arch folder", "A.vst3", {}, Vst3BundleLayout::kNoModule, ""},
        {"name keeps inner dots",
         "Echo 2.1.vst3",
         {"Echo 2.1.so", "x.so"},
         Vst3BundleLayout::kNamedModule,
         "Echo 2.1.so"},
        {"folder without .vst3", "Echo", {"Echo.so", "x.so"}, Vst3BundleLayout::kNamedModule, "Echo.so"},
    };
    for (const Case &c : cases) {
        const fs::path root = bundle(c.bundleName, c.entries);
        const auto location = locate_vst3_module(root);
        EXPECT_EQ(location.layout, c.layout) << c.what;
        if (*c.module != '\0') {
            EXPECT_EQ(location.module, root / "Contents" / "x86_64-linux" / c.module) << c.what;
            EXPECT_TRUE(location.found()) << c.what;
        } else {
            EXPECT_TRUE(location.module.empty()) << c.what;
            EXPECT_FALSE(location.found()) << c.what;
        }
        // Several cases share the name A.vst3; an A.so left from the first would turn the next
        // one, which expects kSingleModule, into kNamedModule.
        fs::remove_all(root);
    }
}

TEST_F(Vst3Bundle, BundleWithoutArchFolderHasNoModule) {
    fs::create_directories(mRoot / "Bare.vst3" / "Contents" / "x86_64-win");
    // The Windows module carries the bundle's own name, yet it must not be picked up from the
    // other arch folder.
    std::ofstream(mRoot / "Bare.vst3" / "Contents" / "x86_64-win" / "Bare.vst3") << "windows module";
    EXPECT_EQ(locate_vst3_module(mRoot / "Bare.vst3").layout, Vst3BundleLayout::kNoModule);
}

TEST_F(Vst3Bundle, TrailingSlashNamesTheSameBundle) {
    // Other.so makes the test strict. A path ending in a slash has an empty filename(), and if the
    // bundle name were taken from that, Echo.so would be just one of two modules.
    const fs::path root = bundle("Echo.vst3", {"Echo.so", "Other.so"});
    const auto location = locate_vst3_module(root.string() + "/");
    EXPECT_EQ(location.layout, Vst3BundleLayout::kNamedModule);
    EXPECT_EQ(location.module.filename(), "Echo.so");
}

TEST_F(Vst3Bundle, LinkedModuleCounts) {
    const fs::path root = bundle("Linked.vst3", {});
    std::ofstream(mRoot / "real.so") << "module";
    fs::create_symlink(mRoot / "real.so", root / "Contents" / "x86_64-linux" / "Linked.so");
    // Were the dangling link counted, it would be a second candidate here and the single one after
    // Linked.so is removed.
    fs::create_symlink(mRoot / "missing.so", root / "Contents" / "x86_64-linux" / "Dangling.so");
    const auto location = locate_vst3_module(root);
    EXPECT_EQ(location.layout, Vst3BundleLayout::kNamedModule);
    fs::remove(root / "Contents" / "x86_64-linux" / "Linked.so");
    // A dangling link is no module file.
    EXPECT_EQ(locate_vst3_module(root).layout, Vst3BundleLayout::kNoModule);
}

TEST_F(Vst3Bundle, PlainFileIsItsOwnModule) {
    const fs::path file = mRoot / "Single.vst3";
    std::ofstream(file) << "module";
    const auto location = locate_vst3_module(file);
    EXPECT_EQ(location.layout, Vst3BundleLayout::kPlainFile);
    EXPECT_EQ(location.module, file);
    EXPECT_FALSE(location.error);
    EXPECT_TRUE(location.found());
}

// The path comes back even though nothing is there, so a filled module does not mean success;
// found() is what tells.
TEST_F(Vst3Bundle, MissingCandidateIsReturnedWithTheStatusError) {
    const auto location = locate_vst3_module(mRoot / "Gone.vst3");
    EXPECT_EQ(location.layout, Vst3BundleLayout::kPlainFile);
    EXPECT_EQ(location.module, mRoot / "Gone.vst3");
    EXPECT_EQ(location.error, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(location.found());
}

TEST_F(Vst3Bundle, FolderThatCannotBeListedFails) {
    // Running out of file descriptors stops the listing for every user, root included.
    const fs::path root = bundle("Busy.vst3", {"Other.so"});
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // The limit is one above the highest descriptor number allowed, so with 0 to 2 in use no
    // further file or folder can be opened.
    tight.rlim_cur = 3;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // Nothing is asserted until the old limit is back, because a failing check may itself need to
    // open files.
    const auto location = locate_vst3_module(root);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(location.layout, Vst3BundleLayout::kFailed);
    EXPECT_EQ(location.error, std::errc::too_many_files_open);
    EXPECT_EQ(location.folder, root / "Contents" / "x86_64-linux");
    EXPECT_TRUE(location.module.empty());
}

// A folder on the way to the module that is there but cannot be looked into (here a link into itself,
// which fails every lookup, for root as well) makes the location fail and names the folder; one that
// is missing, or no folder at all, makes a bundle without a module.
TEST_F(Vst3Bundle, AFolderOnTheWayThatCannotBeReadFailsWithItsName) {
    const struct {
        const char *what;
        const char *looped; // relative to the bundle; null: Contents is a plain file
    } cases[] = {{"Contents", "Contents"}, {"arch folder", "Contents/x86_64-linux"}, {"plain Contents", nullptr}};
    for (const auto &c : cases) {
        // Each case builds the same path anew, which is why the loop ends by removing it.
        const fs::path root = mRoot / "Looped.vst3";
        fs::create_directories(root);
        if (c.looped != nullptr) {
            const fs::path link = root / c.looped;
            fs::create_directories(link.parent_path());
            // The target is the link's own name, relative to its folder, so Contents points to
            // Contents and following it ends in ELOOP.
            fs::create_symlink(link.filename(), link);
        } else {
            // A lookup below a plain file fails with ENOTDIR, which counts as having no module
            // rather than as an error.
            std::ofstream(root / "Contents") << "not a folder";
        }
        const auto location = locate_vst3_module(root);
        if (c.looped != nullptr) {
            EXPECT_EQ(location.layout, Vst3BundleLayout::kFailed) << c.what;
            EXPECT_EQ(location.error, std::errc::too_many_symbolic_link_levels) << c.what;
            EXPECT_EQ(location.folder, root / c.looped) << c.what;
        } else {
            EXPECT_EQ(location.layout, Vst3BundleLayout::kNoModule) << c.what;
            EXPECT_FALSE(location.error) << c.what;
        }
        EXPECT_FALSE(location.found()) << c.what;
        fs::remove_all(root);
    }
}

// Uses plain TEST because it needs no scratch folder; the bundles must have been built under
// ZRV_TEST_BINARY_DIR before it runs.
TEST(Vst3BundleFixtures, BuiltBundlesResolve) {
    const fs::path dir = fs::path(ZRV_TEST_BINARY_DIR) / "fixtures" / "vst3";
    EXPECT_EQ(locate_vst3_module(dir / "ZrvFactory3.vst3").layout, Vst3BundleLayout::kNamedModule);
    EXPECT_EQ(locate_vst3_module(dir / "ZrvTwoModules.vst3").layout, Vst3BundleLayout::kSeveralModules);
}
