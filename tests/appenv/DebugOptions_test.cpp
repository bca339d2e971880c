/*
 * Tests the debug options from the parsing of their text to the effects of loading them. The store
 * is a list of option sets shared by the whole process, with lookups expecting the current options
 * in the front set. Parser tests push a set of their own and pop it again. Loading tests write
 * options files, name them through environment variables and run in a child process, because a
 * second load in the same process does nothing.
 */
#include "appenv/DebugOptions.h"

#include "appenv/TApplicationInfo.h"
#include "diagnostics/assert_log.h"
#include "diagnostics/debug_option_lookup.h"
#include "diagnostics/log_startup.h"
#include "diagnostics/trace_switches.h"
#include "shared/system/ProcessInformation.h"
#include "support/captured_lines.h"
#include "support/in_child.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <sys/stat.h>

namespace {

// Parses texts into a set of its own at the front of the store, removed again afterwards.
class DebugOptionText : public ::testing::Test {
protected:
    // The new front set takes what the test parses, and the loaded flag is remembered because the
    // store outlives the test.
    void SetUp() override {
        mWasLoaded = SDebugOptions().mLoaded;
        SDebugOptions().mSets.emplace_front();
        SDebugOptions().mLoaded = true;
    }
    // Undoes SetUp, so that the next test starts with an empty set again.
    void TearDown() override {
        SDebugOptions().mSets.pop_front();
        SDebugOptions().mLoaded = mWasLoaded;
    }
    const TDebugOptionSet &front() { return SDebugOptions().mSets.front(); }
    // Gives "<absent>" for a missing key, so that a test can tell it from an option whose text is
    // empty.
    std::string text(const char *key) {
        const auto *entry = SFindCurrentDebugOption(key);
        return entry ? entry->mText : "<absent>";
    }
    // An option without values gives an empty list here, a missing one the single value
    // "<absent>".
    std::vector<std::string> values(const char *key) {
        const auto *entry = SFindCurrentDebugOption(key);
        return entry ? entry->mValues : std::vector<std::string>{"<absent>"};
    }

private:
    bool mWasLoaded = false;
};

std::filesystem::path freshFolder() { return zorvant::testing::FreshTestFolder(); }

// Creates the parent folders first, as the stream would not, and writes in binary so that marks
// and line ends reach the file byte for byte.
void writeFile(const std::filesystem::path &path, const std::string &content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

using Lines = zorvant::testing::CapturedLines;

// Loading happens once per process, and it reads the environment: each scenario runs in a child.
void inChild(const std::function<void()> &scenario) {
    // The second function prepares the child before the scenario runs: options files named in the
    // outer environment are forgotten, and the application's name is set, which the default file's
    // path needs.
    zorvant::testing::InChild(scenario, [] {
        unsetenv("OXILDEBUGOPTIONS");
        unsetenv("ADDITIONALOXILDEBUGOPTIONS");
        SSetApplicationInfo(TApplicationInfo("VudivaVadezaz", "1.0"));
    });
}

} // namespace

TEST_F(DebugOptionText, ByteOrderMarkCrLfQuotesAndComments) {
    // The "#" starts a comment reaching to the line's end, so "-Hidden" is lost while "-Next" on
    // the following line counts. The byte-order mark must not become part of the first key, nor
    // the CR part of the value "1".
    LOptionsHelper::ParseOptionText("\xEF\xBB\xBF-SetAssertMode=logandabort \"-Q=a b\" #c -Hidden\r\n"
                                    "-Next=1\r\n");
    EXPECT_EQ(text("SetAssertMode"), "logandabort");
    EXPECT_EQ(text("Q"), "a b");
    EXPECT_EQ(text("Hidden"), "<absent>");
    EXPECT_EQ(text("Next"), "1");
    // Three entries: SetAssertMode, Q and Next.
    EXPECT_EQ(front().size(), 3u);
}

TEST_F(DebugOptionText, LastDefinitionWinsAndKeysIgnoreCase) {
    // Three definitions make two entries, since "-Key" and "-KEY" are the same key and the later
    // text stays.
    LOptionsHelper::ParseOptionText("-Key=first -KEY=second -setASSERTmode=None");
    EXPECT_EQ(text("key"), "second");
    EXPECT_EQ(text("SetAssertMode"), "None");
    // A later text replaces the earlier entries of its keys.
    LOptionsHelper::ParseOptionText("-key=third");
    // Still two: the third text replaced the entry and did not add one.
    EXPECT_EQ(front().size(), 2u);
    EXPECT_EQ(text("Key"), "third");
}

TEST_F(DebugOptionText, TokensThatAreNotOptions) {
    // "plain" has no dash, "-" and "-=x" have no key, and the last token's quote is never closed,
    // so these four give nothing. A "#" inside a token is an ordinary character, and quotes may
    // span a line break.
    LOptionsHelper::ParseOptionText("plain - -=x -A# -B=x#y '-C=two\nlines' -D= -E \"-F=unterminated");
    EXPECT_EQ(text("A#"), "");
    EXPECT_EQ(text("B"), "x#y");
    EXPECT_EQ(text("C"), "two\nlines");
    EXPECT_EQ(values("D"), std::vector<std::string>{});
    EXPECT_EQ(values("E"), std::vector<std::string>{});
    EXPECT_EQ(text("F"), "<absent>");
    // The five are A#, B, C, D and E.
    EXPECT_EQ(front().size(), 5u);
}

TEST_F(DebugOptionText, ValuesSplitAtCommas) {
    // An empty part is kept at the start and in the middle, but a trailing comma adds none. Only
    // the first "=" separates the key from the text, so D keeps "x=y".
    LOptionsHelper::ParseOptionText("-A=a,,b -B=a, -C=,a -D=x=y");
    EXPECT_EQ(values("A"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(values("B"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(values("C"), (std::vector<std::string>{"", "a"}));
    EXPECT_EQ(text("D"), "x=y");
    const auto *a = SFindCurrentDebugOption("A");
    // Positions count from 1, so 3 is the last of "a", "" and "b". Positions 0 and 4 lie outside
    // and give an empty string, not an error.
    EXPECT_STREQ(SDebugOptionValueAt(*a, 3), "b");
    EXPECT_STREQ(SDebugOptionValueAt(*a, 0), "");
    EXPECT_STREQ(SDebugOptionValueAt(*a, 4), "");
}

TEST_F(DebugOptionText, BoolAndIntValues) {
    // The defaults passed below are the opposite of what is expected for T and F, so a result that
    // merely echoed the default would fail. "no" is neither true nor false and leaves the default,
    // as text that is no number does for an int.
    LOptionsHelper::ParseOptionText("-T=TRUE -F=false -N=no -I=42 -X=x -Empty=");
    EXPECT_TRUE(SDebugOptionBool(*SFindCurrentDebugOption("T"), false));
    EXPECT_FALSE(SDebugOptionBool(*SFindCurrentDebugOption("F"), true));
    EXPECT_TRUE(SDebugOptionBool(*SFindCurrentDebugOption("N"), true));
    EXPECT_EQ(SDebugOptionInt(*SFindCurrentDebugOption("I"), 7), 42);
    EXPECT_EQ(SDebugOptionInt(*SFindCurrentDebugOption("X"), 7), 7);
    EXPECT_EQ(SDebugOptionInt(*SFindCurrentDebugOption("Empty"), 7), 7);
}

TEST_F(DebugOptionText, SetAndRemove) {
    LOptionsHelper::ParseOptionText("-A=1 -B=2 -a=3");
    // Replaces B although the key is written "b"; the set keeps its two entries, so the removal
    // below leaves one.
    SSetDebugOption({"b", "9", {"9"}});
    EXPECT_EQ(text("B"), "9");
    SRemoveDebugOption("A", SDebugOptions().mSets.front());
    EXPECT_EQ(text("a"), "<absent>");
    EXPECT_EQ(front().size(), 1u);
}

TEST(SIsKnownDebugOption, ByRuleAndByTable) {
    // Names starting with "_" or "log." are known whatever follows, in any case. Others must match
    // a table entry as a whole: "log" lacks the dot and "SetAssertModeX" has a letter too many.
    for (const char *known : {"_DumpType", "_anything", "log.level", "LOG.whatever", "setassertmode", "TraceLog"})
        EXPECT_TRUE(SIsKnownDebugOption(known)) << known;
    for (const char *unknown : {"Bogus", "log", "SetAssertModeX"})
        EXPECT_FALSE(SIsKnownDebugOption(unknown)) << unknown;
}

TEST(SLoadDebugOptions, FileNamedByTheEnvironmentGivesTheAssertModeAndValues) {
    const auto folder = freshFolder();
    writeFile(folder / "options.txt", "\xEF\xBB\xBF-SetAssertMode=logandabort \"-Q=a b\" #c\r\n-Only=first\r\n");
    // Repeats the key "Only" in other case with another value, to show that the additional file is
    // read after the first and wins.
    writeFile(folder / "more.txt", "-only=second\n-AcceptanceTestsRun\n");
    inChild([&] {
        setenv("OXILDEBUGOPTIONS", (folder / "options.txt").c_str(), 1);
        setenv("ADDITIONALOXILDEBUGOPTIONS", (folder / "more.txt").c_str(), 1);
        SLoadDebugOptions();
        // Has to follow the load, as it takes the mode from the options; "logandabort" gives the
        // bits 0x10001 checked below.
        SApplyAssertModeOption();
        SApplyCommandLineDebugOptions({"/bin/prog"});
        const auto q = SLookupDebugOption("q");
        const auto only = SLookupDebugOption("Only");
        EXPECT_EQ(SAssertMode().mBits, 0x10001);
        ASSERT_TRUE(q);
        EXPECT_EQ(q->mText, "a b");
        ASSERT_TRUE(only);
        EXPECT_EQ(only->mText, "second");
        EXPECT_EQ(SRunMode(), kAcceptanceTestRunMode);
        EXPECT_TRUE(SDebugOptionsLoaded());
    });
}

TEST(SLoadDebugOptions, SwitchesTraceNamesOnAndKeepsTheMemoryLeaksFile) {
    const auto folder = freshFolder();
    // The empty value between the two commas ends the list of trace names, so "Net" is switched on
    // and "Skip" is not.
    writeFile(folder / "options.txt", "-Trace=Net,,Skip -DebugKeys=Key1 -MemoryLeaksFile=/tmp/leaks.txt\n");
    inChild([&] {
        setenv("OXILDEBUGOPTIONS", (folder / "options.txt").c_str(), 1);
        SLoadDebugOptions();
        // Collects the names of the enabled switches, so that the checks do not depend on their
        // place in the table.
        std::set<std::string> enabled;
        auto &table = STraceSwitchTable();
        for (int32_t i = 0; i < table.Count(); ++i)
            if (table.Sorted(i).mEnabled)
                enabled.insert(table.Sorted(i).mName);
        // Names from "-Trace" get the prefix "Trace::", while those from "-DebugKeys" are used as
        // written.
        EXPECT_TRUE(enabled.count("Trace::Net"));
        EXPECT_TRUE(enabled.count("Key1"));
        EXPECT_FALSE(enabled.count("Trace::Skip"));
        EXPECT_EQ(std::string(SMemoryLeaksFile()), "/tmp/leaks.txt");
    });
}

TEST(SLoadDebugOptions, MissingReplacementFileIsLoggedAndTheDefaultFileIsNotRead) {
    const auto folder = freshFolder();
    // A readable default file lies ready, so the missing "Default" option below shows that it was
    // passed over and not merely absent.
    writeFile(folder / "config" / "Zorvant" / "VudivaVadezaz 12.0.10" / "Preferences" / "Options.txt", "-Default\n");
    inChild([&] {
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        setenv("OXILDEBUGOPTIONS", (folder / "missing.txt").c_str(), 1);
        auto lines = std::make_shared<Lines>();
        {
            // The inner block ends the capture right after the load, so the one line counted below
            // is the load's own.
            zorvant::logging::LineCapture capture(lines);
            SLoadDebugOptions();
        }
        SApplyCommandLineDebugOptions({"/bin/prog"});
        ASSERT_EQ(lines->mLines.size(), 1u);
        EXPECT_TRUE(lines->mLines[0].starts_with("LOptionsHelper::FillOptionBuffer failed: ")) << lines->mLines[0];
        // The set exists even though the file could not be read; it is just empty.
        EXPECT_TRUE(SDebugOptions().mSets.front().empty());
        EXPECT_FALSE(SLookupDebugOption("Default"));
        EXPECT_EQ(SRunMode(), kNormalRunMode);
    });
}

// What cannot be read as an options file is named for what it is, and nothing waits on a FIFO.
TEST(LOptionsHelper, OnlyARegularFileIsRead) {
    const auto folder = freshFolder();
    std::filesystem::create_directories(folder / "folder");
    // Opening a FIFO for reading normally blocks until a writer comes, so a reader that did not
    // check the file's kind would hang the test here.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    // Reading /dev/zero never comes to an end. The link also shows that the kind is judged by the
    // target and not by the link.
    std::filesystem::create_symlink("/dev/zero", folder / "device");
    const struct {
        const char *mName;
        std::string mLine;
    } cases[] = {
        {"missing", "LOptionsHelper::FillOptionBuffer failed: Failed opening/closing file: " +
                        (folder / "missing").string() + ": No such file or directory"},
        {"folder",
         "LOptionsHelper::FillOptionBuffer failed: not a regular file: \"" + (folder / "folder").string() + "\""},
        {"fifo", "LOptionsHelper::FillOptionBuffer failed: not a regular file: \"" + (folder / "fifo").string() + "\""},
        {"device",
         "LOptionsHelper::FillOptionBuffer failed: not a regular file: \"" + (folder / "device").string() + "\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        auto lines = std::make_shared<Lines>();
        // Set to something else first, so that the empty text checked below has to come from the
        // call.
        std::string text = "untouched";
        {
            zorvant::logging::LineCapture capture(lines);
            text = LOptionsHelper::FillOptionBuffer(zorvant::filesystem::u8path((folder / c.mName).string()));
        }
        EXPECT_EQ(text, "");
        // The message is compared in full: a missing file carries the system's reason, the other
        // three are named as not regular.
        EXPECT_EQ(lines->mLines, std::vector<std::string>{c.mLine + "\n"});
    }
}

TEST(SLoadDebugOptions, DefaultFileInThePreferencesFolder) {
    const auto folder = freshFolder();
    const auto file = folder / "config" / "Zorvant" / "VudivaVadezaz 12.0.10" / "Preferences" / "Options.txt";
    writeFile(file, "-Default=yes\n");
    inChild([&] {
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        SLoadDebugOptions();
        SLoadDebugOptions(); // once only
        const auto option = SLookupDebugOption("default");
        EXPECT_EQ(LOptionsHelper::DefaultOptionsFilePath().u8string(), file.string());
        ASSERT_TRUE(option);
        EXPECT_EQ(option->mText, "yes");
        // One set after two loads: the second call neither read the file again nor added another
        // set.
        EXPECT_EQ(SDebugOptions().mSets.size(), 1u);
    });
}

TEST(LOptionsHelper, NoHomeGivesNoDefaultFile) {
    inChild([] {
        // Both have to go, since either one alone would give a base folder for the default path.
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("HOME");
        EXPECT_TRUE(LOptionsHelper::DefaultOptionsFilePath().empty());
    });
}
