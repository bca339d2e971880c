/*
 * Exercises the tables a plug-in scan works on: plugin_modules for the files, plugin_domains for
 * the domains that hold them, and plugins for what a module contains. A module is found or added
 * in state 0, its plug-ins are added as candidates and confirmed, and its state is then set; the
 * clean-up later settles what a broken-off scan left at 0 or 4. Many tests seed the tables in SQL
 * with ids chosen by hand, call one method and compare the rows as text. Calls need an open
 * database, since the statements are prepared on its connection.
 */
#include "library/TPluginsScanDbComponent.h"

#include "library/TFileDatabase.h"
#include "library_test_support.h"
#include "shared/base/AFileTypes.h"
#include "shared/base/TNarrowString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

namespace fs = zorvant::filesystem;

class TPluginsScanDbComponentTest : public ::testing::Test {
protected:
    void SetUp() override { Open(KDbOptionMayCreate | KDbOptionWalJournal); }

    // A second call puts a new database object over the old file, which the reopen test relies on.
    void Open(std::int32_t options) {
        mDatabase = new TFileDatabase(options);
        mDatabase->OpenAndMarkOpen(mFolder.FileU16("lib.db"), {});
    }

    TPluginsScanDbComponent &Plugins() { return mDatabase->GetPluginsScanComponent(); }
    void Sql(const char *sql) { mDatabase->Execute(sql); }

    // The rows of a query, columns joined by ':' and rows by ' '.
    std::string Rows(const char *sql) {
        TDbStatementRef query = mDatabase->GetConnection()->CreateStatement(sql);
        // A failed EXPECT does not end the helper, so the loop checks the query again before it
        // uses it.
        EXPECT_TRUE(query) << sql;
        std::string rows;
        while (query && query->Next()) {
            if (!rows.empty())
                rows += ' ';
            // Values are not escaped: with the fingerprint 1f:5e a row reads
            // 1:/plug/ins/A.vst3:3:1:0:1f:5e, so an expected string has to be read along with the
            // column list of its query.
            for (std::int32_t column = 0; column < query->GetColumnCount(); ++column) {
                std::string text;
                query->GetColumnText(column, text);
                rows += (column ? ":" : "") + text;
            }
        }
        return rows;
    }

    std::string ModuleStates() { return Rows("SELECT module_id, scanstate FROM plugin_modules ORDER BY module_id"); }
    std::string PluginStates() { return Rows("SELECT plugin_id, scanstate FROM plugins ORDER BY plugin_id"); }

    // Declared before the database, so the database is destroyed first and the folder outlives it.
    TTempFolder mFolder;
    TPtr<TFileDatabase> mDatabase;
};

std::vector<std::int32_t> SPluginIds(const TPluginDataVector &plugins) {
    std::vector<std::int32_t> ids;
    for (const TPluginData &plugin : plugins)
        ids.push_back(plugin.mPluginId);
    return ids;
}

std::vector<std::int32_t> SSorted(std::vector<std::int32_t> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST_F(TPluginsScanDbComponentTest, StatementsAreRegisteredInOrderUnderTheirTextWithTheirNameAhead) {
    // Compared as a list, so a statement that is added or moved in StatementDefinitions() has to
    // be put at the same position here.
    const std::vector<std::string> expectedOrder = {"KConfirmPluginStmt",
                                                    "KDeviceIdsByGlobQuery",
                                                    "KFindModuleByPathQuery",
                                                    "KInsertDomainStmt",
                                                    "KInsertModuleStmt",
                                                    "KInsertModuleWithIdStmt",
                                                    "KInsertPluginCandidateStmt",
                                                    "KInsertPluginStmt",
                                                    "KLoadPluginDataForModuleStmt",
                                                    "KModulesInArchAndDomainQuery",
                                                    "KRemoveAllPluginsStmt",
                                                    "KRemoveDomainForModuleAndDomainStmt",
                                                    "KRemoveOrphanedModulesStmt",
                                                    "KRemoveOrphanedPluginsStmt",
                                                    "KRemovePluginDomainsForArchAndDomainStmt",
                                                    "KRemovePluginsForModuleStmt",
                                                    "KResetScannerVersionForPreliminaryDeviceIdStmt",
                                                    "KSelectAllPluginsForArchQuery",
                                                    "KSelectAllPluginsQuery",
                                                    "KSelectAllPluginsByProcessorQuery",
                                                    "KSelectOkPluginsForArchQuery",
                                                    "KSetDomainEnabledStmt",
                                                    "KSetPluginEnabledStateStmt",
                                                    "KSetRelativePathInDomainStmt",
                                                    "KUpdateFailedModulesScanStateStmt",
                                                    "KUpdateModuleForRescanStmt",
                                                    "KUpdateModuleScanStateStmt",
                                                    "KUpdateOneUnconfirmedModuleScanStateStmt",
                                                    "KUpdateOneUnconfirmedPluginScanStateStmt",
                                                    "KUpdateRetriedModuleScanStateStmt",
                                                    "KUpdateRetriedPluginScanStateStmt",
                                                    "KRemoveAllDomainsStmt",
                                                    "KRemoveAllModulesStmt",
                                                    "KUnfinishedModulesQuery",
                                                    "KModuleExistsQuery"};
    std::set<std::string> prepared;
    // Starting from null, SQLite hands out the prepared statements of the connection one after
    // another, and sqlite3_sql gives the text each was prepared from.
    for (sqlite3_stmt *statement = sqlite3_next_stmt(mDatabase->GetConnection()->GetConnection(), nullptr); statement;
         statement = sqlite3_next_stmt(mDatabase->GetConnection()->GetConnection(), statement))
        prepared.insert(sqlite3_sql(statement));

    std::vector<std::string> names;
    for (const TStatementDef &definition : TPluginsScanDbComponent::StatementDefinitions()) {
        names.push_back(definition.mName);
        EXPECT_TRUE(TDatabaseControl::FindStatement(mDatabase->GetRegistry(), definition.mSql)) << definition.mName;
        EXPECT_TRUE(prepared.count("/*" + std::string(definition.mName) + "*/" + definition.mSql)) << definition.mName;
    }
    EXPECT_EQ(names, expectedOrder);
}

TEST_F(TPluginsScanDbComponentTest, FindOrAddModuleInsertsInStateZeroWithAnEnabledDomainRow) {
    // Both paths are stored in normal form: the dot, the doubled slash and the slash at the end
    // go, giving /plug/ins/A.vst3 and Synths/Pads. Without that, one module could be stored under
    // several spellings.
    const TFindModuleResult added =
        Plugins().FindOrAddModule(u"/plug/./ins//A.vst3/", kPluginFormatVst3, 1, u"user", "1f:5e", u"Synths/./Pads");
    EXPECT_FALSE(added.mFound);
    EXPECT_EQ(added.mScanState, 0);
    EXPECT_EQ(Rows("SELECT module_id, path, arch, processor, scanstate, fingerprint FROM plugin_modules"),
              std::to_string(added.mModuleId) + ":/plug/ins/A.vst3:3:1:0:1f:5e");
    EXPECT_EQ(Rows("SELECT id, module_id, relpath, enabled FROM plugin_domains"),
              "user:" + std::to_string(added.mModuleId) + ":Synths/Pads:1");

    Sql("UPDATE plugin_modules SET scanstate = 3");
    // Arch is not part of the lookup and the stored one stays; the path is looked up in its stored form.
    const TFindModuleResult found =
        Plugins().FindOrAddModule(u"/plug/ins/A.vst3", kPluginFormatVst2, 1, u"user", "other", u"Synths/Pads");
    EXPECT_EQ(found.mModuleId, added.mModuleId);
    EXPECT_TRUE(found.mFound);
    EXPECT_EQ(found.mScanState, 3);
    // The given VST2 format and the fingerprint "other" are not written to a module that is found.
    EXPECT_EQ(Rows("SELECT arch, scanstate, fingerprint FROM plugin_modules"), "3:3:1f:5e");
}

TEST_F(TPluginsScanDbComponentTest, FindOrAddModuleAddsASecondRowForAnotherDomainOrProcessor) {
    // Path, domain and processor together pick the module, so the same path can end up in three
    // rows. Code that looks a module up by path alone could hit the wrong one.
    const std::int32_t first = Plugins().FindOrAddModule(u"/p/A.vst3", 3, 1, u"user", "fp", u"").mModuleId;
    const TFindModuleResult otherDomain = Plugins().FindOrAddModule(u"/p/A.vst3", 3, 1, u"system", "fp", u"");
    const TFindModuleResult otherProcessor = Plugins().FindOrAddModule(u"/p/A.vst3", 3, 2, u"user", "fp", u"");
    EXPECT_FALSE(otherDomain.mFound);
    EXPECT_FALSE(otherProcessor.mFound);
    EXPECT_EQ(std::set<std::int32_t>({first, otherDomain.mModuleId, otherProcessor.mModuleId}).size(), 3u);
    EXPECT_EQ(Rows("SELECT count(*) FROM plugin_modules WHERE path = '/p/A.vst3'"), "3");
    // A mask that shares a bit with the stored processor finds it.
    EXPECT_EQ(Plugins().FindOrAddModule(u"/p/A.vst3", 3, 3, u"system", "fp", u"").mModuleId, otherDomain.mModuleId);
}

TEST_F(TPluginsScanDbComponentTest, FindOrAddModuleRewritesOnlyAChangedRelativePath) {
    const std::int32_t id = Plugins().FindOrAddModule(u"/p/a.so", 2, 1, u"user", "fp", u"Old").mModuleId;
    // Written in SQL because FindOrAddModule with another domain would add a second module instead
    // of a second domain row.
    const std::string otherDomain = "INSERT INTO plugin_domains (id, module_id, relpath, enabled) VALUES ('user2', " +
                                    std::to_string(id) + ", 'Keep', 1)";
    Sql(otherDomain.c_str());
    const TFindModuleResult found = Plugins().FindOrAddModule(u"/p/a.so", 2, 1, u"user", "new", u"New/Sub");
    EXPECT_TRUE(found.mFound);
    EXPECT_EQ(found.mModuleId, id);
    // The update has to name the domain as well as the module, or Keep would be overwritten too.
    EXPECT_EQ(Rows("SELECT id, relpath FROM plugin_domains ORDER BY id"), "user:New/Sub user2:Keep");
    // A changed fingerprint is not stored here; LoadModulePlugins is the call that writes it and
    // restarts the module.
    EXPECT_EQ(Rows("SELECT fingerprint, scanstate FROM plugin_modules"), "fp:0");
}

TEST_F(TPluginsScanDbComponentTest, CandidateStartsUnfinishedAndStaysDisabledUntilEnabled) {
    const std::int32_t module = Plugins().FindOrAddModule(u"/p/A.vst3", 3, 1, u"user", "fp", u"").mModuleId;
    // The row exists before the plug-in is confirmed, with state 0 and no identifier, so a scan
    // that breaks off leaves a trace that the clean-up can find.
    const std::int32_t plugin = Plugins().AddPluginCandidate(module, u"Synth");
    const std::string query = "SELECT module_id, name, scanstate, enabled, flags, dev_identifier IS NULL, vendor IS "
                              "NULL FROM plugins WHERE plugin_id = " +
                              std::to_string(plugin);
    EXPECT_EQ(Rows(query.c_str()), std::to_string(module) + ":Synth:0:0:0:1:1");

    // Confirming fills in the details, replaces the candidate's name and sets state 1, but leaves
    // enabled at 0: turning the plug-in on is a separate call.
    Plugins().ConfirmPlugin(plugin, u"device:vst3:instr:abc", u"Synth 2", u"Maker", u"1.2", u"3.7", 1);
    EXPECT_EQ(Rows("SELECT dev_identifier, name, vendor, version, sdk_version, flags, scanstate, enabled FROM plugins"),
              "device:vst3:instr:abc:Synth 2:Maker:1.2:3.7:1:1:0");
    Plugins().SetPluginEnabled(plugin, true);
    EXPECT_EQ(Rows("SELECT enabled FROM plugins"), "1");
    Plugins().SetPluginEnabled(plugin, false);
    EXPECT_EQ(Rows("SELECT enabled FROM plugins"), "0");

    Plugins().SetModuleScanStateOk(module);
    EXPECT_EQ(ModuleStates(), std::to_string(module) + ":1");
    Plugins().SetModuleScanState(module, kScanStateNotAPlugin);
    EXPECT_EQ(ModuleStates(), std::to_string(module) + ":3");
}

TEST_F(TPluginsScanDbComponentTest, LoadModulePluginsPutsUnfinishedFirstAndRestartsTheModule) {
    // Module 1 gets a plug-in in each of the states 0, 1 and 4; plug-in 8 of module 2 is there to
    // show that another module is not touched.
    Sql("INSERT INTO plugin_modules (module_id, path, arch, processor, scanstate, fingerprint) VALUES "
        "(1, '/p/A.vst3', 3, 1, 1, 'old'), (2, '/p/B.vst3', 3, 1, 1, 'b');"
        "INSERT INTO plugin_domains VALUES ('user', 1, '', 1), ('user', 2, 'Sub', 1);"
        "INSERT INTO plugins (plugin_id, module_id, dev_identifier, name, vendor, version, sdk_version, flags, "
        "scanstate, enabled) VALUES (5, 1, 'device:vst3:audiofx:e', 'Echo', 'Mk', '1', '3.7', 1, 1, 1), "
        "(9, 1, 'device:vst3:audiofx:c', 'Chorus', 'Mk', '2', '3.7', 1, 4, 0), "
        "(7, 1, 'device:vst3:instr:s', 'Synth', 'Mk', '3', '3.7', 1, 0, 0), "
        "(8, 2, 'device:vst3:instr:o', 'Other', 'Mk', '1', '3.7', 1, 0, 0);");

    const TPluginDataVector plugins = Plugins().LoadModulePlugins(1, "new", false);
    // Id 7 has state 0 and 9 has state 4, so both come ahead of 5, which is finished with state 1;
    // neither the insertion order nor the id order gives this result.
    EXPECT_EQ(SPluginIds(plugins), std::vector<std::int32_t>({7, 9, 5}));
    ASSERT_EQ(plugins.size(), 3u);
    const TPluginData &echo = plugins[2];
    EXPECT_EQ(echo.mModuleId, 1);
    EXPECT_TRUE(echo.mEnabled);
    EXPECT_EQ(echo.mPath, fs::path(u"/p/A.vst3"));
    EXPECT_TRUE(echo.mRelativePath.empty());
    EXPECT_EQ(echo.mName, TString(u"Echo"));
    EXPECT_EQ(echo.mVendor, TString(u"Mk"));
    EXPECT_EQ(echo.mVersion, TString(u"1"));
    EXPECT_EQ(echo.mSdkVersion, TString(u"3.7"));
    EXPECT_EQ(echo.mDomainId, TString(u"user"));
    EXPECT_EQ(echo.mDeviceId, TString(u"device:vst3:audiofx:e"));
    EXPECT_EQ(echo.mScanState, 1);
    EXPECT_EQ(echo.mProcessor, 1);
    EXPECT_EQ(echo.mFlags, 1);
    // Loading is also a write: the new fingerprint is stored and the state goes from 1 back to 0,
    // so the module counts as unfinished until a state is set again.
    EXPECT_EQ(Rows("SELECT fingerprint, scanstate FROM plugin_modules WHERE module_id = 1"), "new:0");

    // With true the stored plug-ins of the module are deleted and nothing is returned, while
    // fingerprint and state are still written.
    EXPECT_TRUE(Plugins().LoadModulePlugins(1, "newer", true).empty());
    EXPECT_EQ(PluginStates(), "8:0");
    EXPECT_EQ(Rows("SELECT fingerprint, scanstate FROM plugin_modules WHERE module_id = 1"), "newer:0");
    for (const bool deleteStored : {false, true})
        EXPECT_TRUE(Plugins().LoadModulePlugins(1, "again", deleteStored).empty());
}

TEST_F(TPluginsScanDbComponentTest, ModulesInDomainPutsUnfinishedFirstAndKeepsToArchDomainAndProcessor) {
    // Three rows are there to be refused: 5 has another format, 6 another domain, 7 processor 2.
    // Module 8 has processor 3, which shares a bit with mask 1, and its disabled domain row does
    // not keep it out.
    Sql("INSERT INTO plugin_modules (module_id, path, arch, processor, scanstate, fingerprint) VALUES "
        "(2, '/p/two.so', 2, 1, 1, 'f2'), (8, '/p/eight.so', 2, 3, 0, 'f8'), (4, '/p/four.so', 2, 1, 3, NULL), "
        "(5, '/p/vst3.vst3', 3, 1, 0, 'f5'), (6, '/p/other.so', 2, 1, 0, 'f6'), (7, '/p/arm.so', 2, 2, 0, 'f7');"
        "INSERT INTO plugin_domains VALUES ('user', 2, 'A/B', 1), ('user', 8, '', 0), ('user', 4, 'C', 1), "
        "('user', 5, '', 1), ('system', 6, '', 1), ('user', 7, '', 1);");

    const TPluginModuleRows modules = Plugins().ModulesInDomain(kPluginFormatVst2, 1, u"user");
    std::vector<std::int32_t> ids;
    for (const TPluginModuleRow &module : modules)
        ids.push_back(module.mModuleId);
    EXPECT_EQ(ids, std::vector<std::int32_t>({8, 2, 4}));
    ASSERT_EQ(modules.size(), 3u);
    EXPECT_EQ(modules[1].mPath, fs::path(u"/p/two.so"));
    EXPECT_EQ(modules[1].mRelativePath, fs::path(u"A/B"));
    EXPECT_EQ(modules[1].mArch, kPluginFormatVst2);
    EXPECT_EQ(modules[1].mProcessor, 1);
    EXPECT_EQ(modules[1].mScanState, 1);
    EXPECT_EQ(modules[1].mDomainId, TString(u"user"));
    EXPECT_EQ(modules[1].mFingerprint, "f2");
    EXPECT_EQ(modules[0].mProcessor, 3);
    // A NULL fingerprint is read as an empty string.
    EXPECT_EQ(modules[2].mFingerprint, "");
}

TEST_F(TPluginsScanDbComponentTest, UnfinishedModulesListsEveryFormatAndDomainWithTheModulesOwnFormat) {
    // States 0 and 4 count as unfinished, 1 and 2 as settled, which drops modules 3 and 4. Module
    // 1 lies in two domains and gives two rows, even though one of its domain rows is disabled;
    // module 6 has no domain row at all.
    Sql("INSERT INTO plugin_modules (module_id, path, arch, processor, scanstate, fingerprint) VALUES "
        "(1, '/p/a.so', 2, 1, 0, 'f1'), (2, '/p/b.vst3', 3, 3, 4, 'f2'), (3, '/p/c.so', 2, 1, 1, 'f3'), "
        "(4, '/p/d.so', 2, 1, 2, NULL), (5, '/p/arm.so', 2, 2, 0, 'f5'), (6, '/p/orphan.so', 2, 1, 4, 'f6');"
        "INSERT INTO plugin_domains VALUES ('user', 1, 'Sub', 1), ('system', 1, '', 0), ('user', 2, '', 1), "
        "('user', 3, '', 1), ('user', 4, '', 1), ('user', 5, '', 1);");

    std::vector<std::string> rows;
    // The expectations rest on a native mask that has the bit 1 and not the bit 2, as module 5
    // must stay out.
    for (const TPluginModuleRow &module : Plugins().UnfinishedModules(kProcessorMaskNative)) {
        // The fields in order are id, path, relative path, format, processor, state, domain and
        // fingerprint; an empty one shows as two colons, as in 1:/p/a.so::2:1:0:system:f1.
        rows.push_back(std::to_string(module.mModuleId) + ":" + module.mPath.u8string() + ":" +
                       module.mRelativePath.u8string() + ":" + std::to_string(module.mArch) + ":" +
                       std::to_string(module.mProcessor) + ":" + std::to_string(module.mScanState) + ":" +
                       module.mDomainId.ToStdString() + ":" + module.mFingerprint);
    }
    std::sort(rows.begin(), rows.end());
    // One row per domain row, an orphan without one; settled modules and other processors are not there.
    EXPECT_EQ(rows, std::vector<std::string>({"1:/p/a.so::2:1:0:system:f1", "1:/p/a.so:Sub:2:1:0:user:f1",
                                              "2:/p/b.vst3::3:3:4:user:f2", "6:/p/orphan.so::2:1:4::f6"}));
}

// Seeds of the clean-up cases: modules (id, processor, state) and plug-ins (id, module, state).
struct TCleanupCase {
    const char *mName;
    const char *mSeed;
    // Module and plug-in states after each successive clean-up.
    std::vector<std::pair<std::string, std::string>> mAfterEachRun;
};

TEST_F(TPluginsScanDbComponentTest, MarkUnfinishedScansFailedSettlesWhatAnInterruptedRunLeft) {
    // State 4 marks an entry that gets one more try. A run turns an earlier 4 into 2 and marks one
    // entry that is still at 0 with 4. In the second case both modules start at 0: the runs give
    // 1:4 2:0, then 1:2 2:4, then 1:2 2:2, so they are settled one after the other and not
    // together.
    const std::vector<TCleanupCase> cases = {
        {"retried plug-in fails while another is marked",
         "INSERT INTO plugin_modules (module_id, processor, scanstate) VALUES (1, 1, 1), (2, 1, 1);"
         "INSERT INTO plugins (plugin_id, module_id, scanstate) VALUES (1, 1, 4), (2, 2, 0);",
         {{"1:1 2:1", "1:2 2:4"}, {"1:1 2:1", "1:2 2:2"}}},
        {"module without plug-ins goes to 4, then 2, one at a time",
         "INSERT INTO plugin_modules (module_id, processor, scanstate) VALUES (1, 1, 0), (2, 1, 0);",
         {{"1:4 2:0", ""}, {"1:2 2:4", ""}, {"1:2 2:2", ""}}},
        {"unfinished module with confirmed plug-ins goes to 4, then 2, and does not block the other",
         "INSERT INTO plugin_modules (module_id, processor, scanstate) VALUES (1, 1, 0), (2, 1, 0);"
         "INSERT INTO plugins (plugin_id, module_id, scanstate) VALUES (1, 1, 1), (2, 1, 1);",
         {{"1:4 2:0", "1:1 2:1"}, {"1:2 2:4", "1:1 2:1"}, {"1:2 2:2", "1:1 2:1"}}},
        {"module of another processor neither blocks nor changes",
         "INSERT INTO plugin_modules (module_id, processor, scanstate) VALUES (1, 2, 0), (2, 1, 0), (3, 2, 4);"
         "INSERT INTO plugins (plugin_id, module_id, scanstate) VALUES (1, 3, 4), (2, 1, 0);",
         {{"1:0 2:4 3:4", "1:4 2:0"}, {"1:0 2:2 3:4", "1:4 2:0"}}},
        {"module whose plug-ins all failed fails at once and leaves the mark to another",
         "INSERT INTO plugin_modules (module_id, processor, scanstate) VALUES (1, 1, 0), (2, 1, 0), (3, 1, 0);"
         "INSERT INTO plugins (plugin_id, module_id, scanstate) VALUES (1, 1, 2), (2, 1, 3), (3, 3, 2), (4, 3, 1);",
         {{"1:2 2:4 3:0", "1:2 2:3 3:2 4:1"}, {"1:2 2:2 3:4", "1:2 2:3 3:2 4:1"}}},
        {"retried module with plug-in rows fails; settled modules stay",
         "INSERT INTO plugin_modules (module_id, processor, scanstate) VALUES (1, 1, 4), (2, 1, 1), (3, 1, 3);"
         "INSERT INTO plugins (plugin_id, module_id, scanstate) VALUES (1, 1, 1), (2, 2, 1);",
         {{"1:2 2:1 3:3", "1:1 2:1"}}},
        {"module with a plug-in just marked 4 and none pending fails",
         "INSERT INTO plugin_modules (module_id, processor, scanstate) VALUES (1, 1, 0);"
         "INSERT INTO plugins (plugin_id, module_id, scanstate) VALUES (1, 1, 2), (2, 1, 0);",
         {{"1:2", "1:2 2:4"}}},
    };
    // The fifth case shows both ways out of state 0. Module 1 has plug-ins in states 2 and 3
    // alone, so it goes to 2 without a mark. Module 2 has no plug-ins and takes the 4, and module
    // 3, with a confirmed plug-in beside a failed one, stays at 0 until the next run gives it the
    // mark.
    for (const TCleanupCase &cleanup : cases) {
        SCOPED_TRACE(cleanup.mName);
        Sql("DELETE FROM plugin_modules; DELETE FROM plugins;");
        Sql(cleanup.mSeed);
        // There is no new seed between the runs, since a run depends on the marks the one before
        // it left.
        for (const auto &[modules, plugins] : cleanup.mAfterEachRun) {
            Plugins().MarkUnfinishedScansFailed(kProcessorMaskNative);
            EXPECT_EQ(ModuleStates(), modules);
            EXPECT_EQ(PluginStates(), plugins);
        }
    }
}

TEST_F(TPluginsScanDbComponentTest, RemoveDomainsOfOneFormatLeavesOtherFormatsAndRemovesOrphans) {
    // Module 2 is held by two domains, 3 has another format, 4 another processor, and 5 lies in
    // system; these are the modules that removing "user" has to spare.
    Sql("INSERT INTO plugin_modules (module_id, arch, processor) VALUES (1, 3, 1), (2, 3, 1), (3, 2, 1), (4, 3, 2), "
        "(5, 3, 1), (6, 3, 1);"
        "INSERT INTO plugin_domains (id, module_id) VALUES ('user', 1), ('user', 2), ('system', 2), ('user', 3), "
        "('user', 4), ('system', 5);"
        "INSERT INTO plugins (plugin_id, module_id) VALUES (1, 1), (2, 2), (3, 3), (4, 6), (5, 99);");

    // Module 6 and plug-in 5 are orphans from the start: even an empty list removes them.
    Plugins().RemoveDomains(kPluginFormatVst3, 1, {});
    EXPECT_EQ(Rows("SELECT module_id FROM plugin_modules ORDER BY 1"), "1 2 3 4 5");
    EXPECT_EQ(Rows("SELECT plugin_id FROM plugins ORDER BY 1"), "1 2 3");

    // "none" names no stored domain and has no effect. Module 1 loses its last domain row and goes
    // along with plug-in 1, while system still holds module 2; the user rows of 3 and 4 stay
    // because format or processor does not fit.
    Plugins().RemoveDomains(kPluginFormatVst3, 1, {u"user", u"none"});
    EXPECT_EQ(Rows("SELECT id, module_id FROM plugin_domains ORDER BY 2, 1"), "system:2 user:3 user:4 system:5");
    EXPECT_EQ(Rows("SELECT module_id FROM plugin_modules ORDER BY 1"), "2 3 4 5");
    EXPECT_EQ(Rows("SELECT plugin_id FROM plugins ORDER BY 1"), "2 3");

    // For this format neither the list of domains nor the mask restricts the call: the list is
    // empty and module 4 has processor 2, yet the three tables end up empty. With one format an
    // empty list removes just orphans; with this one it is a full wipe.
    Plugins().RemoveDomains(kPluginFormatAll, 1, {});
    EXPECT_EQ(Rows("SELECT (SELECT count(*) FROM plugin_modules) + (SELECT count(*) FROM plugin_domains) + "
                   "(SELECT count(*) FROM plugins)"),
              "0");
}

TEST_F(TPluginsScanDbComponentTest, RemoveModuleDomainKeepsModulesThatAnotherDomainHolds) {
    // Module 4 has no domain row. It must survive the first call, which has no ids and changes
    // nothing, and goes in the second, which clears orphans along the way.
    Sql("INSERT INTO plugin_modules (module_id, arch, processor) VALUES (1, 2, 1), (2, 2, 1), (3, 2, 1), (4, 2, 1);"
        "INSERT INTO plugin_domains (id, module_id) VALUES ('user', 1), ('user', 2), ('system', 2), ('user', 3);"
        "INSERT INTO plugins (plugin_id, module_id) VALUES (1, 1), (2, 2), (3, 3);");
    const std::string before = Rows("SELECT * FROM plugin_modules") + "|" + Rows("SELECT * FROM plugin_domains") + "|" +
                               Rows("SELECT * FROM plugins");
    Plugins().RemoveModuleDomain({}, u"user");
    EXPECT_EQ(Rows("SELECT * FROM plugin_modules") + "|" + Rows("SELECT * FROM plugin_domains") + "|" +
                  Rows("SELECT * FROM plugins"),
              before);

    Plugins().RemoveModuleDomain({1, 2}, u"user");
    // Module 1 had user alone and goes with its plug-in; 2 stays through system, and 3 was not in
    // the list.
    EXPECT_EQ(Rows("SELECT id, module_id FROM plugin_domains ORDER BY 2"), "system:2 user:3");
    EXPECT_EQ(Rows("SELECT module_id FROM plugin_modules ORDER BY 1"), "2 3");
    EXPECT_EQ(Rows("SELECT plugin_id FROM plugins ORDER BY 1"), "2 3");
}

TEST_F(TPluginsScanDbComponentTest, SelectPluginsChoosesByFormatProcessorAndStateFromEnabledDomains) {
    // Plug-in id = what it tests: 1 ok VST3, 2 VST3 unfinished plug-in, 3 VST3 in an unfinished module,
    // 4 VST3 of processor 2, 5 VST2, 6 VST3 in a disabled domain.
    Sql("INSERT INTO plugin_modules (module_id, arch, processor, scanstate) VALUES (1, 3, 1, 1), (2, 3, 1, 0), "
        "(3, 3, 2, 1), (4, 2, 1, 1), (5, 3, 1, 1);"
        "INSERT INTO plugin_domains (id, module_id, enabled) VALUES ('user', 1, 1), ('user', 2, 1), ('user', 3, 1), "
        "('user', 4, 1), ('off', 5, 0);"
        "INSERT INTO plugins (plugin_id, module_id, scanstate) VALUES (1, 1, 1), (2, 1, 0), (3, 2, 1), (4, 3, 1), "
        "(5, 4, 1), (6, 5, 1);");
    // mOkOnly takes out 2, unfinished itself, and 3, whose module is unfinished. Without it format
    // 0 stands for every format and mask 0 for every processor. With it format 0 finds nothing, so
    // a caller has to name the format. Plug-in 6 shows up in no case, as its domain is disabled.
    const struct {
        std::int32_t mArch;
        std::int32_t mMask;
        bool mOkOnly;
        std::vector<std::int32_t> mExpected;
    } cases[] = {
        {3, 1, true, {1}},
        {3, 1, false, {1, 2, 3}},
        {3, 2, false, {4}},
        {2, 1, false, {5}},
        {0, 3, true, {}},
        {0, 0, false, {1, 2, 3, 4, 5}},
        {0, 3, false, {1, 2, 3, 4, 5}},
        {0, 1, false, {1, 2, 3, 5}},
        {0, 2, false, {4}},
    };
    for (const auto &selection : cases) {
        SCOPED_TRACE(testing::Message() << selection.mArch << " " << selection.mMask << " " << selection.mOkOnly);
        EXPECT_EQ(SSorted(SPluginIds(Plugins().SelectPlugins(selection.mArch, selection.mMask, selection.mOkOnly))),
                  selection.mExpected);
    }
}

TEST_F(TPluginsScanDbComponentTest, SetDomainEnabledTouchesOnlyTheDomainRowsOfThatFormatAndProcessor) {
    // The user domain spans three modules, and just the first has both the format VST3 and
    // processor 1.
    Sql("INSERT INTO plugin_modules (module_id, arch, processor) VALUES (1, 3, 1), (2, 2, 1), (3, 3, 2);"
        "INSERT INTO plugin_domains (id, module_id, enabled) VALUES ('user', 1, 1), ('system', 1, 1), "
        "('user', 2, 1), ('user', 3, 1);");
    Plugins().SetDomainEnabled(kPluginFormatVst3, 1, u"user", false);
    EXPECT_EQ(Rows("SELECT id, module_id, enabled FROM plugin_domains ORDER BY 2, 1"),
              "system:1:1 user:1:0 user:2:1 user:3:1");
    Plugins().SetDomainEnabled(kPluginFormatVst3, 1, u"user", true);
    EXPECT_EQ(Rows("SELECT enabled FROM plugin_domains WHERE id = 'user' AND module_id = 1"), "1");
}

TEST_F(TPluginsScanDbComponentTest, DeviceIdsByGlobIsCaseSensitiveAndKeepsToTheProcessor) {
    // Abe belongs to a module of processor 2, so it stays out although its text fits the first two
    // patterns.
    Sql("INSERT INTO plugin_modules (module_id, processor) VALUES (1, 1), (2, 2);"
        "INSERT INTO plugins (module_id, dev_identifier) VALUES (1, 'device:vst3:instr:Abc'), "
        "(1, 'device:vst3:audiofx:Abd'), (2, 'device:vst3:instr:Abe'), (1, 'device:vst:instr:12');");
    const auto texts = [this](const char16_t *pattern) {
        std::string joined;
        for (const TString &id : Plugins().DeviceIdsByGlob(1, pattern))
            joined += (joined.empty() ? "" : " ") + std::string(id.ToUtf8().Data());
        return joined;
    };
    EXPECT_EQ(texts(u"device:vst3:*"), "device:vst3:instr:Abc device:vst3:audiofx:Abd");
    // The question mark stands for exactly one character; Abd would fit at the end but has audiofx
    // in the middle.
    EXPECT_EQ(texts(u"device:vst3:instr:Ab?"), "device:vst3:instr:Abc");
    // SQLite's GLOB tells upper from lower case, unlike LIKE with its default for ASCII letters.
    EXPECT_EQ(texts(u"device:vst3:instr:abc"), "");
    EXPECT_EQ(texts(u"DEVICE:*"), "");
}

TEST_F(TPluginsScanDbComponentTest, ResetScannerVersionResetsOnlyPreliminaryDeviceIdsOfTheType) {
    constexpr AFileTypes::TFileType kPresetType = 68;
    const std::string typeId = std::to_string(AFileTypes::GetTypeId(kPresetType));
    const std::string other = std::to_string(AFileTypes::GetTypeId(AFileTypes::kTextFileType));
    // None of these four may be reset. Row 1 has a plain id, 2 and 4 have parameters that merely
    // begin with pre, and 3 has an undefined device but another file type.
    const std::string seed = "INSERT INTO files (file_id, file_type, scanner_version, device_id) VALUES "
                             "(1, " +
                             typeId + ", 5, 'device:vst3:instr:a'), (2, " + typeId +
                             ", 5, 'device:vst3:instr:a?prefix=1'), (3, " + other + ", 5, 'device:undefined:x'), (4, " +
                             typeId + ", 5, 'device:vst3:instr:a?pref');";
    Sql(seed.c_str());
    // The result tells whether a row was reset; false here means the four rows did not match.
    EXPECT_FALSE(Plugins().ResetScannerVersionForPreliminaryDeviceIds(kPresetType));

    // These three count as preliminary: an undefined device, and pre as a whole parameter, once
    // last after & and once first after ?.
    const std::string preliminary = "INSERT INTO files (file_id, file_type, scanner_version, device_id) VALUES "
                                    "(5, " +
                                    typeId + ", 5, 'device:undefined:x'), (6, " + typeId +
                                    ", 5, 'device:vst3:instr:a?n=b&pre'), (7, " + typeId +
                                    ", 5, 'device:vst3:instr:a?pre&v=1');";
    Sql(preliminary.c_str());
    EXPECT_TRUE(Plugins().ResetScannerVersionForPreliminaryDeviceIds(kPresetType));
    EXPECT_EQ(Rows("SELECT file_id, scanner_version FROM files ORDER BY 1"), "1:5 2:5 3:5 4:5 5:0 6:0 7:0");
}

TEST_F(TPluginsScanDbComponentTest, AWriteThatFailsHalfwayRollsBackAndLeavesNoTransactionOpen) {
    const char *seed = "INSERT INTO plugin_modules (module_id, arch, processor, fingerprint) VALUES (1, 3, 1, 'fp');"
                       "INSERT INTO plugin_domains (id, module_id) VALUES ('user', 1);"
                       "INSERT INTO plugins (plugin_id, module_id) VALUES (1, 1), (2, 1);";
    // The event names a write that happens inside the operation, so the trigger stops it there.
    // Adding a module, for example, fails at the domain row, and no new row in plugin_modules may
    // be left behind.
    const struct {
        const char *mName;
        const char *mFailingEvent;
        std::function<void(TPluginsScanDbComponent &)> mOperation;
    } cases[] = {
        {"load with delete", "BEFORE UPDATE ON plugin_modules",
         [](TPluginsScanDbComponent &plugins) { plugins.LoadModulePlugins(1, "new", true); }},
        {"add module", "BEFORE INSERT ON plugin_domains",
         [](TPluginsScanDbComponent &plugins) { plugins.FindOrAddModule(u"/p/B.vst3", 3, 1, u"user", "fp", u""); }},
        {"remove all", "BEFORE DELETE ON plugin_modules",
         [](TPluginsScanDbComponent &plugins) { plugins.RemoveDomains(kPluginFormatAll, 1, {}); }},
        {"remove from domain", "BEFORE DELETE ON plugins",
         [](TPluginsScanDbComponent &plugins) { plugins.RemoveModuleDomain({1}, u"user"); }},
        {"clean-up", "BEFORE UPDATE ON plugin_modules",
         [](TPluginsScanDbComponent &plugins) { plugins.MarkUnfinishedScansFailed(1); }},
    };
    for (const auto &failure : cases) {
        SCOPED_TRACE(failure.mName);
        Sql("DELETE FROM plugin_modules; DELETE FROM plugin_domains; DELETE FROM plugins;");
        Sql(seed);
        // Gives the clean-up a plug-in to move from 4 to 2, a change that must not remain when the
        // update of the module fails.
        Sql("UPDATE plugins SET scanstate = 4 WHERE plugin_id = 2");
        const std::string before = Rows("SELECT * FROM plugin_modules") + "|" + Rows("SELECT * FROM plugin_domains") +
                                   "|" + Rows("SELECT * FROM plugins");
        // RAISE(ABORT) takes back the failing statement alone and leaves the transaction open, so
        // undoing earlier writes is left to the component's own rollback.
        const std::string trigger =
            std::string("CREATE TRIGGER fail_now ") + failure.mFailingEvent + " BEGIN SELECT RAISE(ABORT, 'no'); END";
        Sql(trigger.c_str());
        EXPECT_THROW(failure.mOperation(Plugins()), TException);
        Sql("DROP TRIGGER fail_now");
        EXPECT_EQ(Rows("SELECT * FROM plugin_modules") + "|" + Rows("SELECT * FROM plugin_domains") + "|" +
                      Rows("SELECT * FROM plugins"),
                  before);
        // The same call on the same rows must now go through, which a transaction left over from
        // the failed one would hinder.
        EXPECT_NO_THROW(failure.mOperation(Plugins()));
    }
}

TEST_F(TPluginsScanDbComponentTest, AReopenedLibraryHasTheStatementsAgain) {
    const std::int32_t id = Plugins().FindOrAddModule(u"/p/A.vst3", 3, 1, u"user", "fp", u"").mModuleId;
    mDatabase->Close();
    // The component can still be reached after Close, but a call on it must throw and not use a
    // statement of the closed connection.
    EXPECT_THROW(Plugins().ModulesInDomain(3, 1, u"user"), TException);
    // No MayCreate here: the file written before has to be there. This is a new database object,
    // so the statements must be registered again.
    Open(KDbOptionWalJournal);
    const TFindModuleResult found = Plugins().FindOrAddModule(u"/p/A.vst3", 3, 1, u"user", "fp", u"");
    EXPECT_TRUE(found.mFound);
    EXPECT_EQ(found.mModuleId, id);
}

} // namespace
