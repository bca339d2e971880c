/*
 * Fills plug-in records from a caller's bound query and sorts plug-in and module records for the
 * scan. Reading keeps the row order; a caller that wants unfinished entries first sorts the
 * finished vector afterwards.
 */
#include "library/PluginDataReader.h"

#include "library/PluginScanColumns.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr std::int32_t kPluginColumnCount = 14;

bool IsUnfinishedPlugin(std::int32_t scanState) {
    return scanState == kScanStateUnfinished || scanState == kScanStateMarkedForRetry;
}

} // namespace

TPluginDataVector SQueryToPluginDataVector(TDbStatement &statement) {
    TPluginDataVector plugins;
    while (statement.Next()) {
        // Runs before the record is appended and its columns are read. The indexes below are
        // positions in the query's select list, so both have to change together.
        statement.CheckColumnCount(kPluginColumnCount);
        TPluginData &plugin = plugins.emplace_back();
        plugin.mPluginId = SColumnInt(statement, 0);
        plugin.mModuleId = SColumnInt(statement, 1);
        plugin.mPath = SColumnPath(statement, 2);
        plugin.mRelativePath = SColumnPath(statement, 3);
        plugin.mName = SColumnText(statement, 4);
        plugin.mVendor = SColumnText(statement, 5);
        plugin.mScanState = SColumnInt(statement, 6);
        plugin.mVersion = SColumnText(statement, 7);
        plugin.mSdkVersion = SColumnText(statement, 8);
        plugin.mDeviceId = SColumnText(statement, 9);
        plugin.mEnabled = SColumnBool(statement, 10);
        plugin.mDomainId = SColumnText(statement, 11);
        plugin.mFlags = SColumnInt(statement, 12);
        plugin.mProcessor = SColumnInt(statement, 13);
    }
    return plugins;
}

void SSortInPluginOrder(TPluginDataVector &plugins) {
    std::sort(plugins.begin(), plugins.end(), [](const TPluginData &a, const TPluginData &b) {
        // False sorts before true, hence the negated test: id 7 in state 4 comes before id 3 in a
        // finished state.
        return std::make_tuple(!IsUnfinishedPlugin(a.mScanState), a.mPluginId) <
               std::make_tuple(!IsUnfinishedPlugin(b.mScanState), b.mPluginId);
    });
}

void SSortInModuleOrder(TPluginModuleRows &modules) {
    std::sort(modules.begin(), modules.end(), [](const TPluginModuleRow &a, const TPluginModuleRow &b) {
        // Unlike for plug-ins, a module marked for retry gets no precedence and sorts among the
        // rest.
        return std::make_tuple(a.mScanState != kScanStateUnfinished, a.mModuleId) <
               std::make_tuple(b.mScanState != kScanStateUnfinished, b.mModuleId);
    });
}
