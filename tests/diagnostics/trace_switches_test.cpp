/*
 * Checks the table of named trace switches. FindOrAdd turns a name into an entry number, and
 * SEnableTraceSwitchAt switches that entry on and tells the listener if it was off. Numbers follow
 * the order of insertion and stay the same, while Sorted walks the same entries by name. The last
 * test uses the table shared by the process, the others one of their own.
 */
#include "diagnostics/trace_switches.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class CountingListener : public ITraceSwitchListener {
public:
    void SwitchChanged(TTraceSwitchEntry &entry, bool enabled) override {
        ++mCalls;
        mLast = entry.mName;
        mEnabled = enabled;
    }
    int mCalls = 0;
    std::string mLast;
    bool mEnabled = false;
};

} // namespace

TEST(TraceSwitches, EnablingTwiceMakesOneEntryAndTellsTheListenerOnce) {
    auto table = std::make_unique<TTraceSwitchTable>();
    CountingListener listener;
    table->SetListener(&listener);
    SEnableTraceSwitchAt(*table, table->FindOrAdd("Trace::A"));
    SEnableTraceSwitchAt(*table, table->FindOrAdd("Trace::A"));
    EXPECT_EQ(table->Count(), 1);
    EXPECT_EQ(listener.mCalls, 1);
    EXPECT_EQ(listener.mLast, "Trace::A");
    EXPECT_TRUE(listener.mEnabled);
    EXPECT_EQ(table->Entry(0).mEnabled, 1);
}

TEST(TraceSwitches, IndexStaysSortedByUnsignedBytes) {
    auto table = std::make_unique<TTraceSwitchTable>();
    EXPECT_EQ(table->FindOrAdd("b"), 0);
    EXPECT_EQ(table->FindOrAdd("a"), 1);
    EXPECT_EQ(table->FindOrAdd("c"), 2);
    // The byte 0xC3 is negative where char is signed and would then sort before "a".
    EXPECT_EQ(table->FindOrAdd("\xc3\xa4"), 3); // above every ASCII name
    EXPECT_EQ(table->FindOrAdd("a"), 1);
    const char *expected[] = {"a", "b", "c", "\xc3\xa4"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(table->Sorted(i).mName, expected[i]);
    }
}

TEST(TraceSwitches, LongNamesAndAFullTableStayInBounds) {
    auto table = std::make_unique<TTraceSwitchTable>();
    // The name is cut to 127 characters. The search has to cut it the same way, or the second call
    // would add another entry.
    const std::string longName(200, 'n');
    const std::int32_t number = table->FindOrAdd(longName.c_str());
    EXPECT_EQ(std::string(table->Entry(number).mName), std::string(127, 'n'));
    EXPECT_EQ(table->FindOrAdd(longName.c_str()), number);
    // Begins at 1 because the long name already holds entry 0.
    for (int i = 1; i < TTraceSwitchTable::kCapacity; ++i) {
        ASSERT_EQ(table->FindOrAdd(("switch" + std::to_string(i)).c_str()), i);
    }
    EXPECT_EQ(table->FindOrAdd("one too many"), -1);
    // The answer of a full table may be passed on unchecked: -1 is ignored.
    SEnableTraceSwitchAt(*table, -1);
    EXPECT_EQ(table->Count(), TTraceSwitchTable::kCapacity);
}

TEST(TraceSwitches, ProcessTableSwitchesOn) {
    SEnableTraceSwitch("Trace::Process");
    TTraceSwitchTable &table = STraceSwitchTable();
    EXPECT_EQ(table.Entry(table.FindOrAdd("Trace::Process")).mEnabled, 1);
}
