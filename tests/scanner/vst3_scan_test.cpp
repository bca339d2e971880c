/*
 * Runs the VST3 candidate walk and the whole scan on temporary folder trees. The walk tests call
 * NVst3::CollectCandidates, mostly through collect, and compare canonical paths, so links and
 * their targets count as one bundle. The scan tests pass SScanVst3 a FakePluginTables and then
 * read back the modules, plugins and calls it recorded. A LogCapture is created before the call
 * whose log lines a test checks, and the expected paths go through realPath or fs::canonical,
 * since the temporary folder may itself lie behind a link.
 */
#include "scanner/vst3_scan.h"

#include "scanner/TNullRunContext.h"
#include "shared/base/TException.h"

#include "platform/plugin_fixtures.h"
#include "plugin_test_support.h"
#include "scan_test_support.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace fs = std::filesystem;
namespace zfs = zorvant::filesystem;
using zrv_test::FakePluginTables;
using zrv_test::ourPath;
using zrv_test::realPath;
using zrv_test::text;
using zrv_test::writeFile;

namespace {

// Returns the candidates of one folder as sorted text, so a test doesn't depend on the order in
// which the file system lists entries. Sorting keeps duplicates, so a bundle reported twice still
// fails the comparison.
std::vector<std::string> collect(const fs::path &folder, bool &opened) {
    // Set again on each call because a test may pass the same variable several times; a false seen
    // afterwards then belongs to this call.
    opened = true;
    std::vector<std::string> found;
    for (const auto &[candidate, relativePath] : NVst3::CollectCandidates({ourPath(folder)}, opened)) {
        EXPECT_TRUE(relativePath.empty());
        found.push_back(text(candidate));
    }
    std::sort(found.begin(), found.end());
    return found;
}

// For tests that look only at the result. The flag is dropped here, so a folder that could not be
// opened shows up only through what is absent from the list.
std::vector<std::string> collect(const fs::path &folder) {
    bool opened = true;
    return collect(folder, opened);
}

} // namespace

// The extension is compared by case, which leaves out Foo.VST3 and upper.Vst3. A bundle may be a
// folder (Bar.vst3) or a plain file (Single.vst3), and Inner.vst3 is not reported because the walk
// does not go into a bundle it has found.
TEST(Vst3CollectCandidates, FindsBundlesByTheirExactExtensionAndEntersNone) {
    zrv_test::TemporaryFolder folder;
    const fs::path root = folder.path();
    fs::create_directories(root / "Bar.vst3" / "Inner.vst3");
    fs::create_directories(root / "Foo.VST3");
    writeFile(root / "Sub" / "Deep" / "Single.vst3");
    writeFile(root / "Sub" / "upper.Vst3");
    writeFile(root / "Sub" / "notes.txt");
    EXPECT_EQ(collect(root),
              (std::vector<std::string>{realPath(root / "Bar.vst3"), realPath(root / "Sub" / "Deep" / "Single.vst3")}));
}

TEST(Vst3CollectCandidates, FollowsLinksToFoldersAndFindsEachBundleOnce) {
    zrv_test::TemporaryFolder folder;
    const fs::path root = folder.path() / "root";
    // This folder lies beside the root and not in it, so There.vst3 can be reached only through
    // the link.
    const fs::path other = folder.path() / "other";
    fs::create_directories(root / "Here.vst3");
    fs::create_directories(other / "There.vst3");
    fs::create_directory_symlink(other, root / "link");
    // Without a record of the folders already visited, a walk that follows links would go round
    // here: root, back, back and so on.
    fs::create_directory_symlink(root, root / "back"); // a cycle
    fs::create_directory_symlink(root / "Here.vst3", root / "Alias.vst3");
    // The bundles by their canonical paths: the alias is the bundle it points at.
    EXPECT_EQ(collect(root), (std::vector<std::string>{realPath(other / "There.vst3"), realPath(root / "Here.vst3")}));
}

// A chain some hundreds of folders deep, with links on the way (one back up the chain, one to a bundle
// found before): each bundle once, in walk order, shallowest first, and none inside the bundle at
// the bottom.
TEST(Vst3CollectCandidates, ADeepChainGivesEachBundleInWalkOrder) {
    zrv_test::TemporaryFolder folder;
    constexpr int kDepth = 300;
    // The walk starts at levels[0], and the test uses indexes up to kDepth, so the chain must
    // supply at least 301 entries.
    const std::vector<fs::path> levels = zrv_test::makeFolderChain(folder.path() / "root", kDepth);
    std::vector<std::string> expected;
    // Bundle files beside each level's sub-folder: a folder's files come before its sub-folders.
    for (const int depth : {1, 2, 150, kDepth - 1}) {
        // The depths give M1.vst3, M2.vst3, M150.vst3 and M299.vst3. They are added from shallow
        // to deep, so the expected list is already in walk order.
        const fs::path bundle = levels[depth] / ("M" + std::to_string(depth) + ".vst3");
        writeFile(bundle);
        expected.push_back(realPath(bundle));
    }
    // Level 300 is the deepest, so Bottom.vst3 comes last, after M299.vst3. Inner.vst3 must not
    // appear at all.
    fs::create_directories(levels[kDepth] / "Bottom.vst3" / "Inner.vst3");
    expected.push_back(realPath(levels[kDepth] / "Bottom.vst3"));
    // Followed from level 200, this link leads back to level 100 and so past M150.vst3 once more,
    // which must not be listed a second time.
    fs::create_directory_symlink(levels[100], levels[200] / "up");
    // Resolves to M1.vst3, which the walk has met 249 levels higher up, so the alias adds no
    // entry.
    fs::create_symlink(levels[1] / "M1.vst3", levels[250] / "Alias.vst3");

    bool opened = true;
    std::vector<std::string> found;
    // Calls the walk directly because collect sorts its result and would hide the order under
    // test.
    for (const auto &[candidate, relativePath] : NVst3::CollectCandidates({ourPath(levels[0])}, opened)) {
        found.push_back(text(candidate));
    }
    EXPECT_TRUE(opened);
    EXPECT_EQ(found, expected);
}

// An empty list alone can't tell a folder without bundles from one that failed to open; the opened
// flag makes that difference. A missing path and a plain file both clear it, while an empty folder
// leaves it true.
TEST(Vst3CollectCandidates, AFolderThatCannotBeOpenedIsLoggedAndReported) {
    zrv_test::TemporaryFolder folder;
    zorvant::testing::LogCapture capture;
    bool opened = true;
    EXPECT_TRUE(collect(folder.path() / "missing", opened).empty());
    EXPECT_FALSE(opened);
    EXPECT_TRUE(capture.contains("default|4|Reading directory failed: "));

    writeFile(folder.path() / "file");
    collect(folder.path() / "file", opened);
    EXPECT_FALSE(opened);

    // An empty folder opens.
    fs::create_directories(folder.path() / "empty");
    EXPECT_TRUE(collect(folder.path() / "empty", opened).empty());
    EXPECT_TRUE(opened);
}

TEST(Vst3CollectCandidates, ABrokenLinkIsLoggedAndPassedOver) {
    zrv_test::TemporaryFolder folder;
    fs::create_directories(folder.path() / "Real.vst3");
    // The name has the bundle extension and the target is never created, so the entry can drop out
    // only because its path does not resolve. The walk must still go on and report Real.vst3.
    fs::create_symlink(folder.path() / "nowhere", folder.path() / "Broken.vst3");
    zorvant::testing::LogCapture capture;
    EXPECT_EQ(collect(folder.path()), std::vector<std::string>{realPath(folder.path() / "Real.vst3")});
    EXPECT_TRUE(
        capture.contains("default|3|Can't resolve path: \"" + (folder.path() / "Broken.vst3").string() + "\" ("));
}

// The real loader and fingerprints on the test bundles.
TEST(SScanVst3, RecordsTheBundlesOfTheFoldersAndSkipsThemWhenUnchanged) {
    zrv_test::TemporaryFolder folder;
    for (const char *bundle : {"ZrvFactory3", "ZrvFactory2", "ZrvNoFactory", "ZrvEntryFails", "ZrvNegativeCount"}) {
        // The bundles are linked, not copied. The scan records a module under its canonical path,
        // which is why stateOf looks up the resolved bundle and not the link in the temporary
        // folder.
        fs::create_directory_symlink(zrv_test::vst3Bundle(bundle), folder.path() / (std::string(bundle) + ".vst3"));
    }
    FakePluginTables tables;
    TNullRunContext context;
    zorvant::testing::LogCapture capture;
    EXPECT_EQ(SScanVst3(context, tables, false, {{ourPath(folder.path()), u"user"}}), 0);

    // Gives -1 when the tables hold no module at that path, so a bundle that was not recorded
    // fails a comparison instead of being read through a null pointer.
    const auto stateOf = [&](const char *bundle) {
        const FakePluginTables::Module *module = tables.ModuleAt(ourPath(fs::canonical(zrv_test::vst3Bundle(bundle))));
        return module != nullptr ? module->mScanState : -1;
    };
    EXPECT_EQ(stateOf("ZrvFactory3"), kScanStateScanned);
    EXPECT_EQ(stateOf("ZrvFactory2"), kScanStateScanned);
    // Counts as scanned although it contributes no plugin: the total below is 2 + 1 + 0 = 3.
    EXPECT_EQ(stateOf("ZrvNegativeCount"), kScanStateScanned);
    EXPECT_EQ(stateOf("ZrvNoFactory"), kScanStateNotAPlugin);
    EXPECT_EQ(stateOf("ZrvEntryFails"), kScanStateNotAPlugin);
    EXPECT_EQ(tables.mPlugins.size(), 3u); // two of ZrvFactory3, one of ZrvFactory2
    // Two lines, as many as there are bundles recorded as not being a plugin.
    EXPECT_EQ(capture.count("cerr|4|Failed to load plugin: "), 2);
    EXPECT_TRUE(capture.contains("plugscan|2|VST3: start scanning plugins"));
    EXPECT_TRUE(capture.contains("plugscan|2|VST3: scanning plugins in \"" + folder.path().string() + "\" (user)"));

    // Nothing changed: every module is skipped, none is loaded.
    tables.mCalls.clear();
    EXPECT_EQ(SScanVst3(context, tables, false, {{ourPath(folder.path()), u"user"}}), 0);
    EXPECT_TRUE(tables.CallsOf("FindOrAddModule").empty());
    EXPECT_TRUE(tables.CallsOf("RemoveModuleDomain").empty());
}

TEST(SScanVst3, LogsAKnownBundleWhoseFingerprintCannotBeComputed) {
    zrv_test::TemporaryFolder folder;
    fs::create_directories(folder.path() / "Hollow.vst3");
    const zfs::path bundle = ourPath(fs::canonical(folder.path() / "Hollow.vst3"));
    FakePluginTables tables;
    // Stored under the canonical path and with the same domain, "d", that the scan is given, so
    // the run meets this bundle as a known one and not as a new one.
    tables.AddModule(fs::canonical(folder.path() / "Hollow.vst3"), kPluginFormatVst3, "d", kScanStateNotAPlugin, "");
    TNullRunContext context;
    zorvant::testing::LogCapture capture;
    SScanVst3(context, tables, false, {{ourPath(folder.path()), u"d"}});
    EXPECT_TRUE(capture.contains("default|3|VST3: couldn't determine fingerprint for plugin candidate: \"" +
                                 text(bundle) + "\""));
    // Empty equals the empty fingerprint stored: skipped.
    EXPECT_TRUE(tables.CallsOf("FindOrAddModule").empty());
}

// An exception from the tables is handled in one of two ways. A std::runtime_error is caught
// inside SScanVst3, logged with its text, and the result is still 0; a TException passes through
// to the caller.
TEST(SScanVst3, ExceptionsOtherThanTheFrameworksAreLoggedThere) {
    zrv_test::TemporaryFolder folder;
    TNullRunContext context;
    FakePluginTables tables;
    zorvant::testing::LogCapture capture;
    // The hook gets the name of the table call being made and throws for just one of them, so
    // other calls go through as usual.
    tables.mOnCall = [](const std::string &name) {
        if (name == "MarkUnfinishedScansFailed") {
            throw std::runtime_error("disk on fire");
        }
    };
    EXPECT_EQ(SScanVst3(context, tables, false, {{ourPath(folder.path()), u"d"}}), 0);
    EXPECT_TRUE(capture.contains("cerr|4|Scanning VST3 failed: disk on fire"));

    // The framework's own exception is the entry point's to catch.
    tables.mOnCall = [](const std::string &name) {
        if (name == "MarkUnfinishedScansFailed") {
            throw TException();
        }
    };
    EXPECT_THROW(SScanVst3(context, tables, false, {{ourPath(folder.path()), u"d"}}), TException);
}
