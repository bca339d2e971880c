/*
 * Checks how plug-in rows are read from a query and how plug-ins and modules are ordered. The
 * reader goes by column position and keeps the order of the query; sorting is a separate step with
 * slightly different rules for the two kinds of row.
 */
#include "library/PluginDataReader.h"

#include "library/TFileDatabase.h"

#include <gtest/gtest.h>

namespace {

TPtr<TFileDatabase> SOpenInMemory() {
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    database->OpenInMemory();
    return database;
}

TEST(PluginDataReader, ReadsEveryRowInOrderWithEmptyTextsForNulls) {
    TPtr<TFileDatabase> database = SOpenInMemory();
    // Literal rows need no tables, so the columns are fully controlled here. Their positions have
    // to match the fields checked below, from the plug-in id in the first column to the processor
    // in the fourteenth.
    TDbStatementRef query = database->GetConnection()->CreateStatement(
        "SELECT 3, 1, '/p/A.vst3', NULL, 'Synth', NULL, 4, '1.0', '3.7', 'device:vst3:instr:a', 1, 'user', 5, 1 "
        "UNION ALL SELECT 2, 1, '/p/A.vst3', 'Sub/Dir', 'Echo', 'Mk', 1, NULL, NULL, NULL, 0, 'system', 0, 3");
    ASSERT_TRUE(query);
    const TPluginDataVector plugins = SQueryToPluginDataVector(*query);
    ASSERT_EQ(plugins.size(), 2u);
    const TPluginData &first = plugins[0];
    EXPECT_EQ(first.mPluginId, 3);
    EXPECT_EQ(first.mModuleId, 1);
    EXPECT_EQ(first.mPath, zorvant::filesystem::path(u"/p/A.vst3"));
    EXPECT_TRUE(first.mRelativePath.empty());
    EXPECT_EQ(first.mName, TString(u"Synth"));
    EXPECT_TRUE(first.mVendor.IsEmpty());
    EXPECT_EQ(first.mScanState, 4);
    EXPECT_EQ(first.mVersion, TString(u"1.0"));
    EXPECT_EQ(first.mSdkVersion, TString(u"3.7"));
    EXPECT_EQ(first.mDeviceId, TString(u"device:vst3:instr:a"));
    EXPECT_TRUE(first.mEnabled);
    EXPECT_EQ(first.mDomainId, TString(u"user"));
    EXPECT_EQ(first.mFlags, 5);
    EXPECT_EQ(first.mProcessor, 1);
    // The ids come as 3, then 2, which shows that the reader does not sort.
    EXPECT_EQ(plugins[1].mPluginId, 2);
    EXPECT_EQ(plugins[1].mRelativePath, zorvant::filesystem::path(u"Sub/Dir"));
    EXPECT_FALSE(plugins[1].mEnabled);
    EXPECT_TRUE(plugins[1].mDeviceId.IsEmpty());
    EXPECT_EQ(plugins[1].mProcessor, 3);
}

TEST(PluginDataReader, ARowWithFewerThanFourteenColumnsThrows) {
    TPtr<TFileDatabase> database = SOpenInMemory();
    // One column short: the statement itself is valid, and only reading it throws.
    TDbStatementRef query =
        database->GetConnection()->CreateStatement("SELECT 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13");
    ASSERT_TRUE(query);
    EXPECT_THROW(SQueryToPluginDataVector(*query), TException);
}

TEST(PluginDataReader, UnfinishedPluginsAndModulesComeFirstThenById) {
    // {id, state}
    const std::vector<std::pair<std::int32_t, std::int32_t>> rows = {{5, 1}, {9, 4}, {7, 0}, {1, 2}, {3, 0}, {2, 4}};
    TPluginDataVector plugins;
    TPluginModuleRows modules;
    for (const auto &[id, state] : rows) {
        TPluginData &plugin = plugins.emplace_back();
        plugin.mPluginId = id;
        plugin.mScanState = state;
        TPluginModuleRow &module = modules.emplace_back();
        module.mModuleId = id;
        module.mScanState = state;
    }
    SSortInPluginOrder(plugins);
    SSortInModuleOrder(modules);
    std::vector<std::int32_t> pluginIds, moduleIds;
    for (const TPluginData &plugin : plugins)
        pluginIds.push_back(plugin.mPluginId);
    for (const TPluginModuleRow &module : modules)
        moduleIds.push_back(module.mModuleId);
    // States 0 and 4 put a plug-in in front, so 2, 3, 7 and 9 come before 1 and 5. For modules
    // only state 0 does, so 3 and 7 lead and the ids 2 and 9 with state 4 fall in with the rest.
    // Within each group the id decides.
    EXPECT_EQ(pluginIds, std::vector<std::int32_t>({2, 3, 7, 9, 1, 5}));
    EXPECT_EQ(moduleIds, std::vector<std::int32_t>({3, 7, 1, 2, 5, 9}));
}

} // namespace
