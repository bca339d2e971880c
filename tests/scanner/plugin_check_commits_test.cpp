// The durable commits of a first scan, counted on a real library: at most two per module, and no
// transaction open while plug-in code runs (loading, reading and unloading a module).

#include "library/TDatabaseControl.h"
#include "library/TFileDatabase.h"
#include "scanner/vst2_check_plugin.h"
#include "shared/oxil-library/LFileSystem.h"

#include "platform/plugin_fixtures.h"
#include "plugin_test_support.h"
#include "scan_test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace fs = std::filesystem;

namespace {

// True while the connection is inside a transaction.
bool inTransaction(sqlite3 *connection) { return sqlite3_get_autocommit(connection) == 0; }

// Unloading runs plug-in code too: it is watched when the module goes.
class WatchedModule final : public zorvant::vst2::IModule {
public:
    WatchedModule(std::unique_ptr<zorvant::vst2::IModule> module, sqlite3 *connection, int &openDuringPluginCode)
        : mModule(std::move(module)), mConnection(connection), mOpenDuringPluginCode(openDuringPluginCode) {}
    ~WatchedModule() override {
        mOpenDuringPluginCode += inTransaction(mConnection) ? 1 : 0;
        mModule.reset();
    }
    std::string Name() const override { return mModule->Name(); }
    bool IsShell() const override { return mModule->IsShell(); }
    std::vector<zorvant::vst2::PluginInfo> Plugins() const override { return mModule->Plugins(); }
    std::string LoadError() const override { return mModule->LoadError(); }

private:
    std::unique_ptr<zorvant::vst2::IModule> mModule;
    sqlite3 *mConnection;
    int &mOpenDuringPluginCode;
};

class WatchedLoader final : public NVst2::IModuleLoadAdapter {
public:
    explicit WatchedLoader(sqlite3 *connection) : mConnection(connection) {}
    std::unique_ptr<zorvant::vst2::IModule> Load(const zorvant::filesystem::path &modulePath) override {
        mOpenDuringPluginCode += inTransaction(mConnection) ? 1 : 0;
        std::unique_ptr<zorvant::vst2::IModule> module = mReal.Load(modulePath);
        if (module == nullptr) {
            return nullptr;
        }
        return std::make_unique<WatchedModule>(std::move(module), mConnection, mOpenDuringPluginCode);
    }
    std::string Fingerprint(const zorvant::filesystem::path &modulePath, std::error_code &ec) override {
        return mReal.Fingerprint(modulePath, ec);
    }
    int mOpenDuringPluginCode = 0;

private:
    NVst2::TModuleLoadAdapter mReal{TString(u"EN")};
    sqlite3 *mConnection;
};

int countCommit(void *count) {
    ++*static_cast<int *>(count);
    return 0;
}

} // namespace

TEST(PluginCheckCommits, AFirstScanCommitsAtMostTwicePerModule) {
    zrv_test::TemporaryFolder folder;
    const std::u16string library = (folder.path() / "lib.db").u16string();
    TPtr<LFileSystem>(new LFileSystem())->OpenDatabase(library, KDbOptionMayCreate | KDbOptionWalJournal, 1, 1);
    TPtr<LFileSystem> fileSystem(new LFileSystem());
    fileSystem->OpenDatabase(library, KDbOptionWalJournal, 1, 1);
    sqlite3 *connection = fileSystem->GetOpenDatabase()->GetConnection()->GetConnection();
    int commits = 0;
    sqlite3_commit_hook(connection, &countCommit, &commits);

    // A plain effect, an instrument and a shell with several sub-plug-ins: one to many class rows.
    const char *modules[] = {"effect", "synth", "shell"};
    WatchedLoader loader(connection);
    zrv_test::FakeScannerAdapter scanner;
    for (const char *module : modules) {
        NVst2::CheckPlugin(*fileSystem, u"d", zrv_test::ourPath(zrv_test::vst2Fixture(module)), {}, loader, scanner);
    }
    sqlite3_commit_hook(connection, nullptr, nullptr);

    EXPECT_LE(commits, 2 * 3);
    EXPECT_EQ(loader.mOpenDuringPluginCode, 0);
    const TPluginDataVector plugins = fileSystem->SelectPlugins(kPluginFormatVst2, kProcessorMaskNative, true);
    EXPECT_GE(plugins.size(), 5u); // the shell has at least three
    for (const TPluginData &plugin : plugins) {
        EXPECT_TRUE(plugin.mEnabled) << plugin.mPluginId;
    }
}
