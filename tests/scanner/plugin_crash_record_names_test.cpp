/*
 * Pins down which entry names count as files of a crash record, and that newly made names keep to
 * that form. The first test classifies a table of names against one record name. The second makes
 * names and feeds them back to the same classifier, so the two must agree.
 */
#include "scanner/plugin_crash_record_names.h"

#include "platform/proc_info.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using NPlugins::TPluginCrashRecordName;

namespace {

// Entry names are outside bytes: only the record file's own name and the numbered forms are its files.
TEST(PluginCrashRecordNames, OnlyTheRecordsOwnFormsAreItsFiles) {
    const std::string record = "lib.db-plugin-crash.txt";
    // A numbered name is the record's name, a dot and a decimal number, optionally followed by one
    // more dot and number: ".123" and ".123.0" pass, while signs, empty parts and a third part are
    // refused. The suffix ".tmp" counts only straight after a single number and at the end.
    const struct {
        std::string mName;
        TPluginCrashRecordName mKind;
    } cases[] = {
        {record, TPluginCrashRecordName::kRecord},
        {record + ".123", TPluginCrashRecordName::kNumbered},
        {record + ".123.0", TPluginCrashRecordName::kNumbered},
        {record + ".1.4294967295", TPluginCrashRecordName::kNumbered},
        {record + ".123.tmp", TPluginCrashRecordName::kWriteBack},
        {record + ".", TPluginCrashRecordName::kNone},
        {record + "..0", TPluginCrashRecordName::kNone},
        {record + ".x", TPluginCrashRecordName::kNone},
        {record + ".12x", TPluginCrashRecordName::kNone},
        {record + ".-1.0", TPluginCrashRecordName::kNone},
        {record + ".+1.0", TPluginCrashRecordName::kNone},
        {record + ".1.", TPluginCrashRecordName::kNone},
        {record + ".1.0.0", TPluginCrashRecordName::kNone},
        {record + ".1.tmp.0", TPluginCrashRecordName::kNone},
        {record + ".99999999999.0", TPluginCrashRecordName::kNone},
        {record + "x", TPluginCrashRecordName::kNone},
        {"other.db-plugin-crash.txt", TPluginCrashRecordName::kNone},
        {"lib.db", TPluginCrashRecordName::kNone},
        {"", TPluginCrashRecordName::kNone},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NPlugins::SPluginCrashRecordNameKind(c.mName, record), c.mKind) << c.mName;
    EXPECT_EQ(NPlugins::SPluginCrashRecordNameKind(record, ""), TPluginCrashRecordName::kNone);
}

// Names of this process, never given twice, that the record file's own forms take for numbered ones.
TEST(PluginCrashRecordNames, NumberedNamesAreThisProcesssAndNew) {
    const std::string record = "/l/lib.db-plugin-crash.txt";
    // The closing dot keeps a longer process id from matching: with id 12, a name going on with
    // ".123." fails.
    const std::string prefix = record + "." + std::to_string(zorvant::platform::current_process_id()) + ".";
    std::set<std::string> given;
    for (int i = 0; i < 20; ++i) {
        const std::string name = NPlugins::SNextNumberedPluginCrashRecordFile(record);
        EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
        // The classifier compares entry names without a folder, so the three characters of "/l/"
        // are cut from both.
        EXPECT_EQ(NPlugins::SPluginCrashRecordNameKind(name.substr(3), record.substr(3)),
                  TPluginCrashRecordName::kNumbered)
            << name;
        given.insert(name);
    }
    // The set drops duplicates, so a repeated name would leave fewer than 20.
    EXPECT_EQ(given.size(), 20u);
}

} // namespace
