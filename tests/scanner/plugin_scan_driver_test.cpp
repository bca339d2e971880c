#include "scanner/plugin_scan_driver.h"

#include "scanner/TScannerAdapter.h"

#include "scan_test_support.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <map>

namespace zfs = zorvant::filesystem;
using zrv_test::FakePluginTables;
using zrv_test::FakeScannerAdapter;
using zrv_test::text;

namespace {

// A format whose folders are names in a table: each folder lists its candidates, and a folder not in
// the table cannot be opened. Fingerprints come from a table too; the checks are recorded.
struct FakeFormat {
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> mFolders; // candidate, relative path
    std::map<std::string, std::string> mFingerprints;
    std::vector<std::string> mChecks; // "domain:candidate:relative path"
    std::vector<std::string> mFingerprinted;

    NPlugins::TScanFormat format() {
        NPlugins::TScanFormat result;
        result.mName = "VST3";
        result.mArch = kPluginFormatVst3;
        result.mFingerprintFailureCategory = "plugscan";
        result.mCollectCandidates = [this](const zfs::path &folder) {
            NPlugins::TFolderCandidates found;
            const auto listed = mFolders.find(text(folder));
            if (listed == mFolders.end()) {
                found.mWalkComplete = false;
                return found;
            }
            for (const auto &[candidate, relativePath] : listed->second) {
                found.mCandidates.Add(zfs::u8path(candidate), zfs::u8path(relativePath));
            }
            return found;
        };
        result.mFingerprint = [this](const zfs::path &module, std::error_code &ec) {
            mFingerprinted.push_back(text(module));
            const auto found = mFingerprints.find(text(module));
            if (found == mFingerprints.end()) {
                ec = std::make_error_code(std::errc::no_such_file_or_directory);
                return std::string();
            }
            ec.clear();
            return found->second;
        };
        result.mCheckPlugin = [this](const TString &domainId, const zfs::path &candidate,
                                     const zfs::path &relativePath) {
            mChecks.push_back(text(domainId) + ":" + text(candidate) + ":" + text(relativePath));
        };
        return result;
    }
};

std::vector<TPluginFolder> items(std::initializer_list<std::pair<const char *, const char *>> list) {
    std::vector<TPluginFolder> result;
    for (const auto &[domain, folder] : list) {
        result.push_back({zfs::u8path(folder), TString(domain)});
    }
    return result;
}

} // namespace

TEST(ScanPluginFolders, ScansTheDomainsInAscendingOrderOfTheirIds) {
    FakeFormat fake;
    fake.mFolders = {{"/b", {{"/b/1", ""}}}, {"/a", {{"/a/1", ""}}}, {"/B", {{"/B/1", ""}}}, {"/ab", {{"/ab/1", ""}}}};
    FakePluginTables tables;
    FakeScannerAdapter scanner;
    NPlugins::ScanPluginFolders(tables, false, items({{"b", "/b"}, {"ab", "/ab"}, {"a", "/a"}, {"B", "/B"}}), scanner,
                                fake.format());
    // UTF-16 unit by unit, a proper prefix first.
    EXPECT_EQ(fake.mChecks, (std::vector<std::string>{"B:/B/1:", "a:/a/1:", "ab:/ab/1:", "b:/b/1:"}));
    EXPECT_EQ(tables.CallsOf("ModulesInDomain"),
              (std::vector<std::string>{"ModulesInDomain(3,B)", "ModulesInDomain(3,a)", "ModulesInDomain(3,ab)",
                                        "ModulesInDomain(3,b)"}));
}

TEST(ScanPluginFolders, CandidatesCountOncePerDomainKeepTheRelativePathFoundFirstAndAreCheckedInWalkOrder) {
    FakeFormat fake;
    fake.mFolders = {{"/x", {{"/m/1", "Sub"}, {"/m/2", ""}}}, {"/y", {{"/m/1", "Other"}}}};
    FakePluginTables tables;
    FakeScannerAdapter scanner;
    NPlugins::ScanPluginFolders(tables, false, items({{"d", "/x"}, {"d", "/y"}, {"e", "/y"}}), scanner, fake.format());
    // In the order the walks found them.
    EXPECT_EQ(fake.mChecks, (std::vector<std::string>{"d:/m/1:Sub", "d:/m/2:", "e:/m/1:Other"}));
    // The total after each walk, then one step per candidate.
    EXPECT_EQ(scanner.mProgress,
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{2, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}));
}

// A module marked for retry (4) is not settled yet: it is loaded once more.
TEST(ScanPluginFolders, SkipsUnchangedSettledModulesAndStillCountsThem) {
    const struct {
        const char *stored;
        std::int32_t state;
        const char *current; // null: cannot be computed, which compares as empty
        bool checked;
    } cases[] = {
        {"1:2", 1, "1:2", false}, {"1:2", 0, "1:2", true}, {"1:2", 4, "1:2", true}, {"1:2", 2, "1:2", false},
        {"1:2", 3, "1:2", false}, {"1:2", 1, "1:3", true}, {"", 3, nullptr, false}, {"1:2", 1, nullptr, true},
    };
    for (const auto &c : cases) {
        FakeFormat fake;
        fake.mFolders = {{"/f", {{"/f/m", ""}}}};
        if (c.current != nullptr) {
            fake.mFingerprints["/f/m"] = c.current;
        }
        FakePluginTables tables;
        tables.AddModule("/f/m", kPluginFormatVst3, "d", c.state, c.stored);
        FakeScannerAdapter scanner;
        zorvant::testing::LogCapture capture;
        NPlugins::ScanPluginFolders(tables, false, items({{"d", "/f"}}), scanner, fake.format());
        EXPECT_EQ(fake.mChecks.size(), c.checked ? 1u : 0u) << c.stored << " " << c.state;
        EXPECT_EQ(scanner.mProgress.back(), (std::pair<std::uint32_t, std::uint32_t>{1, 1}));
        EXPECT_EQ(capture.contains("plugscan|3|VST3: couldn't determine fingerprint for plugin candidate: \"/f/m\""),
                  c.current == nullptr);
    }
}

TEST(ScanPluginFolders, SettlesRemovesStaleModulesAndResetsBeforeCheckingAnything) {
    FakeFormat fake;
    fake.mFolders = {{"/f", {{"/f/kept", ""}, {"/f/new", ""}}}, {"/g", {}}};
    fake.mFingerprints = {{"/f/kept", "1:1"}};
    FakePluginTables tables;
    const std::int32_t kept = tables.AddModule("/f/kept", kPluginFormatVst3, "d", 1, "1:1");
    const std::int32_t gone = tables.AddModule("/f/gone", kPluginFormatVst3, "d", 1, "1:1");
    tables.AddModule("/f/gone", kPluginFormatVst2, "d", 1, "1:1"); // another format: not this scan's
    FakeScannerAdapter scanner;
    tables.mOnCall = [&](const std::string &name) {
        if (name == "RemoveModuleDomain") {
            EXPECT_TRUE(fake.mChecks.empty());
        }
    };
    NPlugins::ScanPluginFolders(tables, false, items({{"d", "/f"}, {"e", "/g"}}), scanner, fake.format());
    // Nothing is unfinished: the settling looks, and settles without asking which modules the walks found.
    EXPECT_EQ(tables.mCalls[0], "UnfinishedModules(1)");
    EXPECT_EQ(tables.mCalls[1], "MarkUnfinishedScansFailed(1)");
    EXPECT_EQ(tables.CallsOf("RemoveModuleDomain"),
              std::vector<std::string>{"RemoveModuleDomain(" + std::to_string(gone) + ",d)"});
    EXPECT_TRUE(tables.mModules.contains(kept));
    EXPECT_EQ(fake.mChecks, std::vector<std::string>{"d:/f/new:"});
    // Only the known module that is still there is fingerprinted.
    EXPECT_EQ(fake.mFingerprinted, std::vector<std::string>{"/f/kept"});

    // With reset every domain of the items goes first, also one whose folder holds nothing.
    FakeFormat again;
    again.mFolders = fake.mFolders;
    FakePluginTables reset;
    reset.AddModule("/f/kept", kPluginFormatVst3, "d", 1, "1:1");
    NPlugins::ScanPluginFolders(reset, true, items({{"e", "/g"}, {"d", "/f"}, {"e", "/f"}}), scanner, again.format());
    EXPECT_EQ(reset.mCalls[1], "MarkUnfinishedScansFailed(1)");
    EXPECT_EQ(reset.mCalls[2], "RemoveDomains(3,d|e)");
    EXPECT_EQ(again.mChecks.size(), 4u);
}

TEST(ScanPluginFolders, AStopEndsOnlyTheCurrentDomainsLoop) {
    FakeFormat fake;
    fake.mFolders = {{"/1", {{"/1/a", ""}, {"/1/b", ""}}}, {"/2", {{"/2/a", ""}}}, {"/3", {{"/3/a", ""}}}};
    zorvant::testing::LogCapture capture;
    {
        // The host answers "stop" once, before the second candidate of the first domain.
        FakePluginTables tables;
        FakeScannerAdapter scanner;
        scanner.mStopAtCalls = {2};
        NPlugins::ScanPluginFolders(tables, false, items({{"1", "/1"}, {"2", "/2"}, {"3", "/3"}}), scanner,
                                    fake.format());
        EXPECT_EQ(fake.mChecks.size(), 3u);
        EXPECT_EQ(scanner.mProgress.back(), (std::pair<std::uint32_t, std::uint32_t>{4, 3}));
    }
    {
        // A stop that stays: the later domains are still listed but check nothing.
        fake.mChecks.clear();
        FakePluginTables tables;
        FakeScannerAdapter scanner;
        scanner.mStopFromCall = 1;
        NPlugins::ScanPluginFolders(tables, false, items({{"1", "/1"}, {"2", "/2"}, {"3", "/3"}}), scanner,
                                    fake.format());
        EXPECT_TRUE(fake.mChecks.empty());
        EXPECT_EQ(scanner.mShouldStopCalls, 3);
        EXPECT_EQ(tables.CallsOf("ModulesInDomain").size(), 3u);
        EXPECT_EQ(scanner.mProgress.back(), (std::pair<std::uint32_t, std::uint32_t>{4, 0}));
    }
    EXPECT_EQ(capture.count("plugscan|2|VST3: finished scanning plugins"), 2);
}

TEST(ScanPluginFolders, KeepsTheStoredModulesOfADomainWhoseFolderCouldNotBeOpened) {
    FakeFormat fake;
    fake.mFolders = {{"/here", {{"/here/a", ""}}}, {"/other", {}}};
    FakePluginTables tables;
    const std::int32_t unreadable = tables.AddModule("/gone/a", kPluginFormatVst3, "d", 1, "1:1");
    const std::int32_t stale = tables.AddModule("/other/a", kPluginFormatVst3, "e", 1, "1:1");
    const std::int32_t plugin = tables.AddPlugin(unreadable, "device:vst3:audiofx:x", "X", 1);
    FakeScannerAdapter scanner;
    zorvant::testing::LogCapture capture;
    // Domain d has a folder that opens and one that does not: its stored modules all stay.
    NPlugins::ScanPluginFolders(tables, false, items({{"d", "/here"}, {"d", "/unmounted"}, {"e", "/other"}}), scanner,
                                fake.format());
    EXPECT_TRUE(tables.mModules.contains(unreadable));
    EXPECT_TRUE(tables.mPlugins.contains(plugin));
    EXPECT_FALSE(tables.mModules.contains(stale));
    EXPECT_TRUE(
        capture.contains("default|3|VST3: keeping the stored modules of domain d: its folder could not be read"));
    EXPECT_EQ(fake.mChecks, std::vector<std::string>{"d:/here/a:"});
}

TEST(ScanPluginFolders, AfterAStopNoLaterScanResetsOrRemovesStaleModules) {
    FakeFormat fake;
    fake.mFolders = {{"/f", {{"/f/a", ""}, {"/f/b", ""}}}};
    FakePluginTables tables;
    const std::int32_t stale = tables.AddModule("/f/old", kPluginFormatVst3, "d", 1, "1:1");
    zrv_test::RecordingRunContext context;
    zorvant::testing::LogCapture capture;
    {
        // The host's stop arrives while the first scan is in its candidate loop.
        TScannerAdapter first(u"VST3", context);
        fake.mFolders["/f"].push_back({"/f/c", ""});
        auto format = fake.format();
        auto check = format.mCheckPlugin;
        format.mCheckPlugin = [&](const TString &d, const zfs::path &c, const zfs::path &r) {
            check(d, c, r);
            context.mStopPending = true;
        };
        tables.AddModule("/f/old2", kPluginFormatVst3, "e", 1, "1:1");
        NPlugins::ScanPluginFolders(tables, false, items({{"d", "/f"}, {"e", "/f"}}), first, format);
        EXPECT_EQ(fake.mChecks.size(), 1u);
    }
    EXPECT_FALSE(tables.mModules.contains(stale)); // removed before the stop came
    EXPECT_EQ(tables.CallsOf("RemoveModuleDomain").size(), 1u);
    EXPECT_TRUE(capture.contains("default|3|VST3: keeping the stored modules of domain e: the scan was stopped"));

    // The next scan of the run: no reset and no removal, and no candidate is checked.
    fake.mChecks.clear();
    tables.mCalls.clear();
    const std::int32_t stale2 = tables.AddModule("/f/old3", kPluginFormatVst3, "d", 1, "1:1");
    TScannerAdapter second(u"VST3", context);
    NPlugins::ScanPluginFolders(tables, true, items({{"d", "/f"}}), second, fake.format());
    EXPECT_TRUE(tables.CallsOf("RemoveDomains").empty());
    EXPECT_TRUE(tables.CallsOf("RemoveModuleDomain").empty());
    EXPECT_TRUE(tables.mModules.contains(stale2));
    EXPECT_TRUE(fake.mChecks.empty());
    EXPECT_TRUE(capture.contains("default|3|VST3: not resetting the stored plugins: the scan was stopped"));
    EXPECT_EQ(capture.count("VST3: keeping the stored modules of domain d: the scan was stopped"), 1);
}

// A module that the settling marks for retry is stored in 0 and takes 4 only as its check begins, so a
// scan that stops before it spends nothing; a module of a domain the scan is not given keeps its state.
TEST(ScanPluginFolders, ARetryIsSpentOnlyWhenItsCheckBegins) {
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "scanned");
        FakeFormat fake;
        fake.mFolders = {{"/f", {{"/f/settled", ""}, {"/f/retried", ""}}}};
        fake.mFingerprints = {{"/f/settled", "1:1"}, {"/f/retried", "1:1"}};
        FakePluginTables tables;
        tables.AddModule("/f/settled", kPluginFormatVst3, "d", kScanStateScanned, "1:1");
        // The fake's settling statements change nothing: a module in 4 stands for one they marked.
        const std::int32_t retried =
            tables.AddModule("/f/retried", kPluginFormatVst3, "d", kScanStateMarkedForRetry, "1:1");
        const std::int32_t elsewhere =
            tables.AddModule("/g/x", kPluginFormatVst3, "other", kScanStateUnfinished, "1:1");
        std::vector<std::int32_t> statesAtCheck;
        auto format = fake.format();
        format.mCheckPlugin = [&](const TString &, const zfs::path &, const zfs::path &) {
            statesAtCheck.push_back(tables.mModules.at(retried).mScanState);
        };
        FakeScannerAdapter scanner;
        scanner.mStopFromCall = stopped ? 1 : 0;
        NPlugins::ScanPluginFolders(tables, false, items({{"d", "/f"}}), scanner, format);
        const std::string id = std::to_string(retried);
        if (stopped) {
            EXPECT_TRUE(statesAtCheck.empty());
            EXPECT_EQ(tables.mModules.at(retried).mScanState, kScanStateUnfinished);
            EXPECT_EQ(tables.CallsOf("SetModuleScanState(" + id + ",4)").size(), 0u);
        } else {
            EXPECT_EQ(statesAtCheck, std::vector<std::int32_t>{kScanStateMarkedForRetry});
        }
        EXPECT_EQ(tables.CallsOf("SetModuleScanState(" + id + ",0)").size(), 1u);
        EXPECT_EQ(tables.mModules.at(elsewhere).mScanState, kScanStateUnfinished);
        EXPECT_EQ(tables.CallsOf("SetModuleScanState(" + std::to_string(elsewhere) + ",1)").size(), 1u);
    }
}
