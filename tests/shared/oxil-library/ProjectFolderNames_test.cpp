/*
 * Covers how project folder paths are built: a base path gets the suffix " Project", an optional
 * number goes between the two, and a temporary form derives the base from a date. The generators
 * capture the base once and then return a candidate path for each number they are called with.
 * Expected values are spelled out in full, so a change in spacing or order shows up here.
 */
#include "shared/oxil-library/ProjectFolderNames.h"

#include "streams/FileUtilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = zorvant::filesystem;

std::string Utf8(const fs::path &path) { return path.u8string(); }

TEST(ProjectFolderNames, ProjectFolderPathAppendsTheSuffixOnce) {
    struct TCase {
        const char16_t *mPath;
        const char *mExpected;
    };
    // The suffix includes its leading space and must end the name, so "DemoProject" and "Demo
    // Projects" both still get it appended.
    const std::vector<TCase> cases = {
        {u"/songs/Demo", "/songs/Demo Project"},
        {u"/songs/Demo Project", "/songs/Demo Project"},
        // A name that already ends in the suffix comes back in normal form.
        {u"/songs/./a/../Demo Project", "/songs/Demo Project"},
        {u"/songs/Demo Projects", "/songs/Demo Projects Project"},
        {u"/songs/DemoProject", "/songs/DemoProject Project"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(Utf8(SProjectFolderPath(fs::path(c.mPath))), c.mExpected) << Utf8(fs::path(c.mPath));
}

TEST(ProjectFolderNames, NumberedFormKeepsTheBaseBelowOne) {
    const TProjectFolderNameGenerator names = SMakeProjectFolderNameGenerator(fs::path(u"/songs/Demo"));
    EXPECT_EQ(Utf8(names(-1)), "/songs/Demo Project");
    EXPECT_EQ(Utf8(names(0)), "/songs/Demo Project");
    EXPECT_EQ(Utf8(names(1)), "/songs/Demo-1 Project");
    EXPECT_EQ(Utf8(names(12)), "/songs/Demo-12 Project");
    // The numbered form does not strip a suffix the base already has: the number follows the whole
    // name and a second suffix is added.
    EXPECT_EQ(Utf8(SNumberedProjectFolderPath(fs::path(u"/songs/Demo Project"), 2)), "/songs/Demo Project-2 Project");
}

TEST(ProjectFolderNames, TemporaryFormIsAValidFileNameOfTheLocalTime) {
    // The time is written as 140509 without separators, with each part padded to two digits, so
    // 14:05:09 keeps its zeros.
    const TDate time(2024, 5, 14, 14, 5, 9, false);
    const TString name = STemporaryProjectFolderName(time);
    EXPECT_EQ(name, TString(u"2024-05-14 140509 Temp"));
    EXPECT_EQ(SMakeValidFileName(name), name);

    const TProjectFolderNameGenerator names = SMakeTemporaryProjectFolderNameGenerator(fs::path(u"/tmp/work"), time);
    EXPECT_EQ(Utf8(names(0)), "/tmp/work/2024-05-14 140509 Temp Project");
    EXPECT_EQ(Utf8(names(3)), "/tmp/work/2024-05-14 140509 Temp-3 Project");
}

TEST(ProjectFolderNames, TemporaryFormOfNowIsOneValidName) {
    // Without a time argument the name depends on the clock, so only its shape is checked: 10
    // characters of date, a space, 6 of time, then " Temp Project" with 13, which makes 30.
    const fs::path candidate = SMakeTemporaryProjectFolderNameGenerator(fs::path(u"/tmp"))(0);
    EXPECT_EQ(Utf8(candidate.parent_path()), "/tmp");
    const std::string name = Utf8(candidate.filename());
    // "YYYY-MM-DD HHMMSS Temp Project"
    ASSERT_EQ(name.size(), 30u) << name;
    EXPECT_TRUE(name.ends_with(" Temp Project")) << name;
    EXPECT_EQ(name[4], '-');
    EXPECT_EQ(name[10], ' ');
    EXPECT_EQ(SMakeValidFileName(candidate.filename().native()), candidate.filename());
}

} // namespace
