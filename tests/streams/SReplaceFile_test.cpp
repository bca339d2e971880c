#include "streams/SReplaceFile.h"

#include "stream_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using streams_testing::LogCapture;
using streams_testing::TempFolder;

namespace {

std::u16string Wide(const std::string &text) { return std::u16string(text.begin(), text.end()); }

} // namespace

TEST(SReplaceFile, ReplacesAndKeepsTheOldFileAsBackup) {
    TempFolder temp;
    temp.write("target", "old");
    temp.write("replacement", "new");
    temp.write("backup", "an older backup");
    ::chmod(temp.file("target").c_str(), 0604);
    EXPECT_TRUE(SReplaceFile(Wide(temp.file("target")), Wide(temp.file("replacement")), Wide(temp.file("backup"))));
    EXPECT_EQ(temp.read("target"), "new");
    EXPECT_EQ(temp.read("backup"), "old");
    EXPECT_FALSE(temp.exists("replacement"));
    struct stat info {};
    ::stat(temp.file("target").c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0604u);

    // Without a backup name nothing is kept.
    temp.write("replacement", "newer");
    EXPECT_TRUE(SReplaceFile(Wide(temp.file("target")), Wide(temp.file("replacement")), u""));
    EXPECT_EQ(temp.read("target"), "newer");
    EXPECT_EQ(temp.read("backup"), "old");
}

TEST(SReplaceFile, MissingReplacementFailsAndLogs) {
    TempFolder temp;
    temp.write("target", "old");
    LogCapture capture;
    EXPECT_FALSE(SReplaceFile(Wide(temp.file("target")), Wide(temp.file("missing")), Wide(temp.file("backup"))));
    EXPECT_EQ(capture.lines(), "uncond-default|2|SReplaceFile: SReplaceFile failed with error code 2\n");
    EXPECT_EQ(temp.read("target"), "old");
    EXPECT_EQ(temp.names(), std::vector<std::string>{"target"});
}
