/*
 * Checks how a VST3 candidate becomes a loaded module: first the search for the module file inside
 * a bundle, then the loading with its entry, factory and exit calls. The layout tests build small
 * folder trees, while most of the loading tests use fixture bundles that write their calls to a
 * trace. Failures have to come back as a null module with an error text; only a crash inside the
 * module ends the process.
 */
#include "scanner/vst3_module.h"

#include "scanner/plugin_error.h"

#include "platform/plugin_fixtures.h"
#include "plugin_test_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace zorvant;
namespace fs = std::filesystem;

namespace {

filesystem::path ourPath(const fs::path &p) { return filesystem::u8path(p.string()); }

void touch(const fs::path &file) {
    // The folders come first because an ofstream does not create them. The content is plain text,
    // so such a file can be found but not loaded as a library.
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "not a module";
}

} // namespace

TEST(Vst3BundleLayout, ResolvesTheModuleFileOfACandidate) {
    zrv_test::TemporaryFolder folder;
    // A module named like its bundle wins over others: "A.vst3" takes A.so although B.so is there.
    // Without such a name a single module is taken, as F.so in "E.vst3", but two are an error.
    // Only the exact ending ".so" counts, so notes.txt is ignored and g.SO is not found.
    const struct {
        const char *bundle;
        std::vector<const char *> files; // in Contents/x86_64-linux
        const char *module;              // empty: "plugin" 6
    } cases[] = {
        {"A.vst3", {"A.so", "B.so"}, "A.so"},
        {"B.vst3", {"C.so", "D.so"}, ""},
        {"E.vst3", {"F.so", "notes.txt"}, "F.so"},
        {"G.vst3", {"g.SO"}, ""},
        {"H.vst3", {}, ""},
    };
    for (const auto &c : cases) {
        const fs::path bundle = folder.path() / c.bundle;
        const fs::path arch = bundle / "Contents" / "x86_64-linux";
        // The architecture folder is made only along with a first file, so "H.vst3" has Contents
        // but nothing below it.
        fs::create_directories(bundle / "Contents");
        for (const char *file : c.files) {
            touch(arch / file);
        }
        std::error_code ec;
        const filesystem::path resolved = vst3::resolveBundleLayout(ourPath(bundle), ec);
        if (*c.module == '\0') {
            EXPECT_EQ(ec, plugins::PluginError::kBadBundleLayout) << c.bundle;
            EXPECT_TRUE(resolved.empty()) << c.bundle;
        } else {
            EXPECT_FALSE(ec) << c.bundle << ": " << ec.message();
            EXPECT_EQ(resolved, ourPath(arch / c.module)) << c.bundle;
        }
    }
}

TEST(Vst3BundleLayout, APlainFileIsItsOwnModule) {
    zrv_test::TemporaryFolder folder;
    const fs::path file = folder.path() / "Single.vst3";
    touch(file);
    // Starts with an error set, so the check below shows that success clears it.
    std::error_code ec = plugins::PluginError::kBadBundleLayout;
    EXPECT_EQ(vst3::resolveBundleLayout(ourPath(file), ec), ourPath(file));
    EXPECT_FALSE(ec);

    const filesystem::path missing = ourPath(folder.path() / "Missing.vst3");
    // The path comes back unchanged even though the file is missing, so a caller has to look at
    // the error code and not at the path.
    EXPECT_EQ(vst3::resolveBundleLayout(missing, ec), missing);
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

TEST(Vst3Module, LoadsTheFactoryAndFramesItWithTheModuleHooks) {
    zrv_test::FixtureTrace trace;
    const filesystem::path candidate = ourPath(zrv_test::vst3Bundle("ZrvFactory3"));
    {
        // The inner block ends the life of the module, so its last release and its exit are in the
        // trace read afterwards.
        std::string error;
        std::unique_ptr<vst3::Module> module = vst3::loadModule(candidate, error);
        ASSERT_NE(module, nullptr) << error;
        EXPECT_EQ(error, "");
        EXPECT_NE(module->factory(), nullptr);
        EXPECT_EQ(module->name(), "ZrvFactory3.vst3");
        EXPECT_EQ(module->path(), candidate);
        EXPECT_FALSE(trace.contains("ModuleExit"));
    }
    const std::vector<std::string> lines = trace.lines();
    // Guards the accesses by position below; with four lines the first two and the last two do not
    // overlap.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "ModuleEntry handle");
    EXPECT_EQ(lines[1], "GetPluginFactory");
    EXPECT_EQ(lines.back(), "ModuleExit");
    // Every reference the scanner was given is given back before the module is left.
    EXPECT_EQ(lines[lines.size() - 2], "release 0");
}

TEST(Vst3Module, FailuresGiveTheirTextsAndNoUnbalancedExit) {
    zrv_test::TemporaryFolder folder;
    const fs::path notALibrary = folder.path() / "Text.vst3";
    touch(notALibrary);
    const filesystem::path twoModules = ourPath(zrv_test::vst3Bundle("ZrvTwoModules"));
    const filesystem::path missing = ourPath(folder.path() / "Missing.vst3");
    const struct {
        filesystem::path candidate;
        // The dots stand for the system's own text, which is not fixed here; the comparison also
        // requires that some text follows the head.
        std::string error; // a text ending in "..." is compared up to there
        bool entered;      // "ModuleEntry" was called
    } cases[] = {
        {twoModules, "detecting dll path " + twoModules.u8string() + " failed: bad bundle layout", false},
        {missing, "detecting dll path " + missing.u8string() + " failed: No such file or directory", false},
        {ourPath(notALibrary), "loading dll " + notALibrary.string() + " failed: ...", false},
        {ourPath(zrv_test::vst3Bundle("ZrvNoFactory")), "dll does not export the required 'GetPluginFactory' function",
         false},
        {ourPath(zrv_test::vst3Bundle("ZrvEntryFails")), "calling 'InitDll' failed", true},
    };
    for (const auto &c : cases) {
        // A new trace for each candidate, so that an entry call of one case is not taken for one
        // of the next.
        zrv_test::FixtureTrace trace;
        std::string error;
        EXPECT_EQ(vst3::loadModule(c.candidate, error), nullptr) << c.candidate.u8string();
        if (c.error.ends_with("...")) {
            const std::string head = c.error.substr(0, c.error.size() - 3);
            EXPECT_EQ(error.substr(0, head.size()), head);
            EXPECT_GT(error.size(), head.size());
        } else {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_EQ(trace.contains("ModuleEntry handle"), c.entered) << error;
        EXPECT_FALSE(trace.contains("GetPluginFactory")) << error;
        // A module that was not entered, or whose entry failed, is not told to exit.
        EXPECT_FALSE(trace.contains("ModuleExit")) << error;
    }
}

TEST(Vst3Module, AnExceptionWhileLoadingBecomesTheErrorText) {
    zrv_test::TemporaryFolder folder;
    // The one module of the bundle has a name that is no UTF-8, which no path of the program can hold.
    const fs::path bundle = folder.path() / "Odd.vst3";
    // Only the file inside the bundle has the invalid name. The bundle path converts without
    // trouble in the test, so the exception arises inside loadModule, which has to turn it into a
    // text and a null result.
    touch(bundle / "Contents" / "x86_64-linux" / "\xff\xfe.so");
    std::string error;
    EXPECT_EQ(vst3::loadModule(ourPath(bundle), error), nullptr);
    const std::string head = "initializing plugin dll failed with exception: ";
    EXPECT_EQ(error.substr(0, head.size()), head);
    EXPECT_GT(error.size(), head.size());
}

TEST(Vst3ModuleDeathTest, AModuleThatCrashesTakesTheProcessDown) {
    const filesystem::path candidate = ourPath(zrv_test::vst3Bundle("ZrvCrash"));
    // The statement runs in a child process, so the crash does not end the test program. The
    // predicate judges how the child ended, and the empty pattern accepts any error output.
    EXPECT_EXIT(
        {
            std::string error;
            vst3::loadModule(candidate, error);
        },
        zrv_test::endedByTheFault, "");
}
