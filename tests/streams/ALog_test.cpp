/*
 * Runs the log classes against real files in a temporary folder and checks the bytes they leave
 * there. The fixture supplies debug options from a global map through an installed lookup
 * function, so a test fills the map first and opens the profiling log afterwards. Whether a thread
 * may log depends on its state word, which the fixture sets before each test and puts back later.
 * The remaining tests build ALog objects directly and compare the file with the lines still
 * pending in memory.
 */
#include "streams/ALog.h"

#include "diagnostics/debug_option_lookup.h"
#include "shared/system/TThread.h"
#include "stream_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using streams_testing::TempFolder;

// The lookup is installed as a plain function without a context argument, so its options have to
// live in a global. TearDown empties the map, or one test's options would switch on logging in the
// next.
std::map<std::string, std::string> gOptions;

std::optional<TDebugOptionValue> LookUp(std::string_view name) {
    const auto found = gOptions.find(std::string(name));
    if (found == gOptions.end())
        return std::nullopt;
    return TDebugOptionValue{found->second, {found->second}};
}

class ALogTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedState = SGetThreadStateWord();
        // With this word the thread may log. A test that sets it to 0 gets no stored lines at all.
        SSetThreadStateWord(0x100500);
        SInstallDebugOptionLookup(&LookUp);
    }
    void TearDown() override {
        // The profiling log outlives a test unless it is closed, and its file lies in mFolder,
        // which is destroyed only after TearDown.
        SCloseProfilingLog();
        SInstallDebugOptionLookup(nullptr);
        gOptions.clear();
        SSetThreadStateWord(mSavedState);
    }

    TempFolder mFolder;
    std::uintptr_t mSavedState = 0;
};

const std::string kRule = "#######################################";

TEST_F(ALogTest, EnableProfileLogCreatesTheLogWithItsHeader) {
    SOpenProfilingLog(mFolder.root());
    EXPECT_FALSE(SIsProfiling());
    EXPECT_FALSE(mFolder.exists("Profilings.txt"));

    gOptions["EnableProfileLog"] = "";
    SOpenProfilingLog(mFolder.root());
    ASSERT_TRUE(SIsProfiling());
    ASSERT_NE(SProfilingLog(), nullptr);
    const std::string text = mFolder.read("Profilings.txt");
    const std::string opening = "\r\n# Opening Log: ";
    ASSERT_EQ(text.substr(0, kRule.size() + opening.size()), kRule + opening);
    // The 6 extra characters are the line break before the closing rule and the two after it, 2 +
    // 4.
    EXPECT_EQ(text.substr(text.size() - kRule.size() - 6), "\r\n" + kRule + "\r\n\r\n");
    // One break follows the first rule, one the title and two the closing rule.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

TEST_F(ALogTest, LogFilesDirMovesTheLog) {
    TempFolder other;
    gOptions["EnableProfileLog"] = "";
    gOptions["LogFilesDir"] = other.utf8();
    SOpenProfilingLog(mFolder.root());
    EXPECT_TRUE(other.exists("Profilings.txt"));
    EXPECT_FALSE(mFolder.exists("Profilings.txt"));
}

TEST_F(ALogTest, ASmallFileIsKeptAndALargeOneEmptied) {
    mFolder.write("small.txt", std::string(100, 'x'));
    mFolder.write("large.txt", std::string(2 * 1024 * 1024, 'y'));
    {
        // Nothing is written through either log, so the header comes from creating and releasing
        // them. Both are gone before the files are read.
        TPtr<ALog> small(new ALog(mFolder / "small.txt"));
        TPtr<ALog> large(new ALog(mFolder / "large.txt"));
    }
    const std::string small = mFolder.read("small.txt");
    // The old 100 bytes, a line break of 2 and the first 2 characters of the rule make 104.
    EXPECT_EQ(small.substr(0, 104), std::string(100, 'x') + "\r\n" + kRule.substr(0, 2));
    const std::string large = mFolder.read("large.txt");
    EXPECT_EQ(large.substr(0, kRule.size()), kRule);
    EXPECT_LT(large.size(), 200u);
}

TEST_F(ALogTest, LinesWaitWhileSuspendedAndLabelsArePrefixed) {
    TPtr<ALog> log(new ALog(mFolder / "lines"));
    EXPECT_EQ(log->GetPath().filename().u8string(), "lines.txt");
    // Suspend(false) makes lines wait, and Suspend(true) ends the wait.
    log->Suspend(false);
    log->WriteLine("Label", "text");
    log->WriteF("", "%d items", 3);
    EXPECT_EQ(log->GetPending().size(), 2u);
    log->Suspend(true);
    log->WriteText(TString(u"caf\u00e9"));
    EXPECT_TRUE(log->GetPending().empty());
    const std::string text = mFolder.read("lines.txt");
    // One search for the whole run also proves the order: waiting lines come before the later one.
    // An empty label adds no colon.
    EXPECT_NE(text.find("\r\nLabel: text\r\n3 items\r\ncaf\xC3\xA9\r\n"), std::string::npos);
}

TEST_F(ALogTest, AThreadThatMayNotLogStoresNothing) {
    TPtr<ALog> log(new ALog(mFolder / "quiet.txt"));
    const std::string before = mFolder.read("quiet.txt");
    // The word changes only after the log exists, so the header is already part of the text to
    // compare with.
    SSetThreadStateWord(0);
    log->WriteLine("Label", "to the trace output");
    EXPECT_TRUE(log->GetPending().empty());
    EXPECT_EQ(mFolder.read("quiet.txt"), before);
}

TEST_F(ALogTest, AFileErrorKeepsTheLinesPending) {
    TPtr<ALog> log(new ALog(mFolder / "gone.txt"));
    ASSERT_EQ(::unlink(mFolder.file("gone.txt").c_str()), 0);
    ASSERT_EQ(::mkdir(mFolder.file("gone.txt").c_str(), 0700), 0); // a folder in the way
    log->WriteLine("", "kept");
    EXPECT_EQ(log->GetPending().size(), 1u);
}

TEST_F(ALogTest, TheProfileScopeWritesItsMeasurement) {
    gOptions["EnableProfileLog"] = "";
    SOpenProfilingLog(mFolder.root());
    {
        AProfile::TLogger outer(TString("Outer"));
        // Locals are destroyed in reverse order, so Inner writes its line first, indented by two
        // spaces for its one enclosing scope.
        AProfile::TLogger inner(TString("Inner"));
    }
    EXPECT_EQ(SProfilingIndentLevel(), 0);
    const std::string text = mFolder.read("Profilings.txt");
    const auto inner = text.find("  <<< Inner: ");
    const auto outer = text.find("\r\n<<< Outer: ");
    ASSERT_NE(inner, std::string::npos) << text;
    ASSERT_NE(outer, std::string::npos) << text;
    EXPECT_LT(inner, outer);
    EXPECT_NE(text.find(" us\r\n", outer), std::string::npos);
}

} // namespace
