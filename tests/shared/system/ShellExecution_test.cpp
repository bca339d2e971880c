/*
 * Checks how links are handed to an opener program, how shell errors become exceptions, and how
 * files are moved and deleted. The fixture replaces the opener with a script that writes its
 * arguments to a file in the test folder, and the tests read that file back. The opener path, the
 * acceptance-run query and the error text are global, so SetUp saves or sets them and TearDown
 * puts them back.
 */
#include "shared/system/ShellExecution.h"

#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"
#include "shared/system/SystemRegistry.h"
#include "support/shared_memory_file.h"
#include "support/test_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Global because the query is installed as a plain function pointer and cannot carry state of its
// own.
bool gAcceptanceTests = false;
bool IsAcceptanceTestRun() { return gAcceptanceTests; }

class ShellExecutionTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = zorvant::testing::FreshTestFolder().string();
        // An opener that writes its argument count and arguments, one a line.
        std::ofstream(mFolder + "/opener")
            << "#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$@\"; } > \"" << mFolder << "/opened.tmp\"\nmv \"" << mFolder
            << "/opened.tmp\" \"" << mFolder << "/opened\"\n";
        ::chmod((mFolder + "/opener").c_str(), 0700);
        mSavedOpener = SShellOpener();
        // SShellOpener returns a reference, so assigning to it changes the opener for the whole
        // process.
        SShellOpener() = mFolder + "/opener";
        SSetIsAcceptanceTestRunQuery(&IsAcceptanceTestRun);
        // The message is swapped for a fixed pattern, with $1 for the target and $2 for the
        // reason, so tests can compare whole texts.
        mSavedText = NTexts::AAppLauncher::sErrorCantOpenUrl.Text();
        NTexts::AAppLauncher::sErrorCantOpenUrl.SetText(TString("Can't open $1: $2"));
    }
    void TearDown() override {
        NTexts::AAppLauncher::sErrorCantOpenUrl.SetText(mSavedText);
        SSetIsAcceptanceTestRunQuery(nullptr);
        gAcceptanceTests = false;
        SShellOpener() = mSavedOpener;
    }

    // What the opener was given, once it has run; empty when it never ran.
    std::string Opened() {
        // The opener may still be running when SShellOpen returns, so its file is awaited. The
        // script writes to opened.tmp and renames it at the end, which means that opened is
        // complete as soon as it exists.
        zorvant::testing::WaitUntil([&] { return ::access((mFolder + "/opened").c_str(), F_OK) == 0; });
        std::ifstream in(mFolder + "/opened");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string mFolder;
    std::string mSavedOpener;
    TString mSavedText;
};

TEST_F(ShellExecutionTest, AcceptanceRunsRecordTheRequestUnchanged) {
    gAcceptanceTests = true;
    // The record is shared by the process and may hold earlier requests, so growth by one is
    // checked and not an absolute size.
    const auto before = SRecordedShellRequests().size();
    SShellOpen(TString("https://example.com/a b"));
    ASSERT_EQ(SRecordedShellRequests().size(), before + 1);
    // The space is still there: a recorded request is stored as given, without the encoding an
    // opener would receive.
    EXPECT_EQ(SRecordedShellRequests().back().ToStdString(), "https://example.com/a b");
    EXPECT_EQ(::access((mFolder + "/opened").c_str(), F_OK), -1);
}

TEST_F(ShellExecutionTest, TheOpenerGetsTheEncodedLinkAsItsOnlyArgument) {
    SShellOpen(TString("https://example.com/a b?$(touch pwned);x='1' \"q\""));
    // The leading 1 is the argument count, so the link was not split at its spaces. Those became
    // %20, while the dollar sign, brackets, semicolon and quotes passed through unchanged.
    EXPECT_EQ(Opened(), "1\nhttps://example.com/a%20b?$(touch%20pwned);x='1'%20\"q\"\n");
    EXPECT_EQ(::access("pwned", F_OK), -1);
}

TEST_F(ShellExecutionTest, OnlyRegisteredSchemesReachTheOpener) {
    // Two of these have a scheme that is not accepted and two have none; all four end in the same
    // exception text.
    for (const char *target : {"file:///etc/passwd", "--help", "javascript:alert(1)", "/usr/bin/env"}) {
        try {
            SShellOpen(TString(target));
            ADD_FAILURE() << target;
        } catch (const TException &exception) {
            EXPECT_EQ(exception.GetMessage().ToStdString(),
                      std::string("Can't open ") + target +
                          ": There is no application associated with the given file name extension.");
        }
    }
    // The scheme is matched without regard to case, and the target keeps its capitals on the way
    // to the opener.
    SShellOpen(TString("MAILTO:someone@example.com"));
    EXPECT_EQ(Opened(), "1\nMAILTO:someone@example.com\n");
}

TEST_F(ShellExecutionTest, AMissingOpenerIsAShellError) {
    // A program that cannot be started must be reported to the caller as an exception, not just
    // fail in a child process.
    SShellOpener() = mFolder + "/no-such-opener";
    try {
        SShellOpen(TString("http://example.com"));
        ADD_FAILURE();
    } catch (const TException &exception) {
        EXPECT_EQ(exception.GetMessage().ToStdString(),
                  "Can't open http://example.com: The specified file was not found.");
    }
}

TEST_F(ShellExecutionTest, OnlyTheTableValuesAreErrors) {
    // Being small does not make a result an error: 1 and 4 pass quietly, just like 33 and 42,
    // while 31 and 0 below throw.
    for (std::int32_t quiet : {1, 33, 42, 4})
        EXPECT_NO_THROW(SCheckShellExecuteResult(quiet, TString("t"))) << quiet;
    EXPECT_THROW(SCheckShellExecuteResult(31, TString("t")), TException);
    EXPECT_THROW(SCheckShellExecuteResult(0, TString("t")), TException);
    EXPECT_STREQ(SShellErrorText(26), "A sharing violation occurred.");
}

TEST_F(ShellExecutionTest, MovesNeverReplaceAndDeletesReport) {
    const std::u16string a = TString::FromUtf8(mFolder + "/a").ToWString();
    const std::u16string b = TString::FromUtf8(mFolder + "/b").ToWString();
    std::ofstream(mFolder + "/a") << "A";
    std::ofstream(mFolder + "/b") << "B";
    // The refused move must leave both files in place, since b is deleted and a is moved
    // afterwards.
    EXPECT_FALSE(SMoveFile(a, b));
    EXPECT_TRUE(SDeleteFile(b));
    // The second deletion finds no file and reports that by returning false.
    EXPECT_FALSE(SDeleteFile(b));
    EXPECT_TRUE(SMoveFile(a, b));
    std::ifstream in(mFolder + "/b");
    std::string content;
    in >> content;
    // The A shows that b now holds what was in a, not its former content.
    EXPECT_EQ(content, "A");
}

// A move with copy allowed keeps the last-write time, also when it copies across devices.
TEST_F(ShellExecutionTest, AMoveAcrossDevicesKeepsTheLastWriteTime) {
    // A rename cannot cross devices, so moving from shared memory into the test folder forces a
    // copy.
    zorvant::testing::SharedMemoryFile source(mFolder, "moved");
    if (!source.available())
        GTEST_SKIP() << "/dev/shm is not a device of its own here";
    // Access and write time are set to a moment long past, which a newly written copy would not
    // have by itself.
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.utf8().c_str(), times, 0), 0);
    const std::string target = mFolder + "/moved";
    EXPECT_TRUE(SMoveFile(TString::FromUtf8(source.utf8()).ToWString(), TString::FromUtf8(target).ToWString()));
    // The source must be gone afterwards, otherwise the move would have been only a copy.
    EXPECT_EQ(::access(source.utf8().c_str(), F_OK), -1);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
    std::ifstream in(target);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "moved");
}

} // namespace
