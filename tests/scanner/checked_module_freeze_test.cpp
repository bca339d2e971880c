// The module being checked and the library's commits, as the end of a run as a crash sees them: the
// candidate is noted before any commit that writes its row (a new module's id inside the transaction,
// a retry before its 4 is written), and once the end has read it no commit of the run goes through.

#include "library/TDatabaseControl.h"
#include "library/TFileDatabase.h"
#include "scanner/module_check_scope.h"
#include "scanner/plugin_check_steps.h"
#include "scanner/plugin_scan_driver.h"
#include "shared/oxil-library/LFileSystem.h"

#include "ipc_test_support.h"
#include "plugin_test_support.h"
#include "scan_test_support.h"
#include "scanner_run_support.h"
#include "support/in_child.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace zfs = zorvant::filesystem;

// In a child: the freeze is for the rest of the process. The end begins before the candidate's row
// is written; the thread that writes it notes the new module and then waits at the commit, which
// never reaches the file.
TEST(CheckedModuleFreeze, ACommitAfterTheEndBeganWaitsAndTheEndReadsTheNotedModule) {
    zrv_test::TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "lib.db";
    zorvant::testing::InChild([&] {
        TPtr<LFileSystem> fileSystem(new LFileSystem());
        fileSystem->OpenDatabase(file.u16string(), KDbOptionMayCreate | KDbOptionWalJournal, 1, 1);
        SSetCommitGate(&NPlugins::SHoldWhileTheRunEndsAsCrash);
        const NPlugins::TCandidateCheckScope candidate;
        EXPECT_EQ(NPlugins::SFreezeCheckedModule().mModuleId, 0);

        std::atomic<pid_t> writer{0};
        std::thread([&] {
            writer.store(static_cast<pid_t>(::syscall(SYS_gettid)));
            NPlugins::FindCheckedModule(*fileSystem, "VST2", kPluginFormatVst2, u"d", zfs::u8path("/elsewhere/a.so"),
                                        "1:1", {});
        }).detach();
        ASSERT_TRUE(zorvant::testing::WaitUntil([&] {
            const pid_t thread = writer.load();
            return thread != 0 && ipctest::systemCallOf(::getpid(), thread) == SYS_pause;
        }));
        const NPlugins::TCheckedModuleNote noted = NPlugins::SFreezeCheckedModule();
        EXPECT_GT(noted.mModuleId, 0);
        EXPECT_EQ(noted.mScanState, kScanStateUnfinished);
        EXPECT_EQ(scantest::queryOne(file, "SELECT count(*) FROM plugin_modules"), "0");
    });
}

// The 4 that spends a module's retry is written while the module is noted as the one being checked.
TEST(CheckedModuleFreeze, ARetryIsNotedBeforeItsStateIsWritten) {
    zrv_test::FakePluginTables tables;
    const std::int32_t retried =
        tables.AddModule("/f/retried", kPluginFormatVst3, "d", kScanStateMarkedForRetry, "1:1");
    // The checked module at each call, by the call's place among the calls.
    std::vector<std::int32_t> checkedAtCall;
    tables.mOnCall = [&](const std::string &) { checkedAtCall.push_back(NPlugins::SCheckedModuleId()); };
    NPlugins::TScanFormat format;
    format.mName = "VST3";
    format.mArch = kPluginFormatVst3;
    format.mFingerprintFailureCategory = "plugscan";
    format.mCollectCandidates = [](const zfs::path &) {
        NPlugins::TFolderCandidates found;
        found.mCandidates.Add(zfs::u8path("/f/retried"), zfs::path());
        return found;
    };
    format.mFingerprint = [](const zfs::path &, std::error_code &ec) {
        ec.clear();
        return std::string("1:1");
    };
    format.mCheckPlugin = [](const TString &, const zfs::path &, const zfs::path &) {};
    zrv_test::FakeScannerAdapter scanner;
    NPlugins::ScanPluginFolders(tables, false, {{zfs::u8path("/f"), TString(u"d")}}, scanner, format);

    const std::string spent = "SetModuleScanState(" + std::to_string(retried) + ",4)";
    bool found = false;
    for (std::size_t call = 0; call < tables.mCalls.size(); ++call) {
        if (tables.mCalls[call] == spent) {
            found = true;
            EXPECT_EQ(checkedAtCall.at(call), retried);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(NPlugins::SCheckedModuleId(), 0);
}
