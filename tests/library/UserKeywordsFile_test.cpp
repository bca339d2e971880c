/*
 * Checks the text file that holds the user's keyword paths, one path per line with levels parted
 * by '|'. Loading drops lines that are no valid path and treats an absent file as an empty list.
 * Changes are made by edit objects that alter a list in place. SEditUserKeywordsFile applies one
 * to the file's list and saves the result, and a save that fails must leave the old content
 * untouched.
 */
#include "library/UserKeywordsFile.h"

#include "shared/base/TException.h"
#include "shared/base/TNarrowString.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

namespace fs = zorvant::filesystem;
using zorvant::testing::TempFolder;

// Turns the lists into UTF-8 so that gtest can compare and print them as plain strings.
std::vector<std::string> SUtf8(const std::vector<TString> &texts) {
    std::vector<std::string> result;
    for (const TString &text : texts)
        result.push_back(text.ToUtf8().Data());
    return result;
}

std::vector<TString> STexts(const std::vector<std::u16string> &texts) {
    std::vector<TString> result;
    for (const std::u16string &text : texts)
        result.emplace_back(text);
    return result;
}

// While it lives no file of the process may grow beyond the size, and a write that tries fails
// instead of ending the process.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t size) {
        getrlimit(RLIMIT_FSIZE, &mBefore);
        // Exceeding the limit raises SIGXFSZ, whose default action ends the process. It is ignored
        // before the limit is lowered, so that no write can meet the limit with the default action
        // in place.
        mHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = mBefore;
        // Only the soft limit is lowered. The hard limit stays as it was, since an unprivileged
        // process could not raise it again in the destructor.
        limit.rlim_cur = size;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        // Undone in reverse order: the limit goes first, so the signal stays ignored for as long
        // as the small limit holds.
        setrlimit(RLIMIT_FSIZE, &mBefore);
        std::signal(SIGXFSZ, mHandler);
    }

private:
    rlimit mBefore{};
    void (*mHandler)(int) = nullptr;
};

TEST(UserKeywordsFile, KeepsTheValidKeywordPathsOfItsLines) {
    TempFolder folder;
    // The text mixes line ends: CR LF, LF, a lone CR and U+2028 (E2 80 A8). The leading byte order
    // mark must not become part of "Genre". " x", the empty line, "|" and "||" are no valid paths
    // and drop out, which leaves three.
    folder.write("UserKeywords.txt", "\xEF\xBB\xBFGenre\r\nGenre|Techno\n x\n\n|\rMood|Dark\xE2\x80\xA8||\n");
    zorvant::testing::LogCapture log;
    EXPECT_EQ(SUtf8(SLoadUserKeywordsFile(folder / "UserKeywords.txt")),
              (std::vector<std::string>{"Genre", "Genre|Techno", "Mood|Dark"}));
    // A name without the text extension means the same file.
    EXPECT_EQ(SLoadUserKeywordsFile(folder / "UserKeywords").size(), 3u);
    EXPECT_EQ(log.lines(), "");
}

TEST(UserKeywordsFile, NoFileGivesAnEmptyListWithoutALogLine) {
    TempFolder folder;
    folder.write("plain", "Genre\n");
    // A folder can carry the file's name. It counts as no file, whether it is named in full or
    // without the extension.
    std::filesystem::create_directories(folder.file("folder.txt"));
    zorvant::testing::LogCapture log;
    for (const fs::path &path : {folder / "folder.txt", folder / "folder", folder / "missing.txt", fs::path()})
        EXPECT_TRUE(SLoadUserKeywordsFile(path).empty()) << path.native().size();
    EXPECT_EQ(log.lines(), "");
}

TEST(UserKeywordsFile, EditsOfTheList) {
    struct Case {
        const char *what;
        TUserKeywordsEdit edit;
        std::vector<std::u16string> before;
        std::vector<std::string> after;
    };
    // "Genre" takes "Genre|Techno" with it but leaves "Genres", because whole levels are compared,
    // not leading characters. In the rename, level 1 is the second one, counted from 0:
    // "Genre|Techno|Minimal" becomes "Genre|House|Minimal", while "Genre" has no such level and
    // stays. Equality for adding ignores case and leading zeros of numbers, and the spelling
    // already in the list is kept.
    const std::vector<Case> cases = {
        {"add a new path", SAddUserKeywordEdit(TString(u"House")), {u"Genre"}, {"Genre", "House"}},
        {"add a path that differs in case",
         SAddUserKeywordEdit(TString(u"Genre|techno")),
         {u"Genre|Techno"},
         {"Genre|Techno"}},
        {"add a path whose number differs in its zeros",
         SAddUserKeywordEdit(TString(u"Genre2")),
         {u"Genre02"},
         {"Genre02"}},
        {"remove a path and those below it",
         SRemoveUserKeywordEdit(TString(u"Genre")),
         {u"Genre", u"Mood", u"Genre|Techno", u"Genres"},
         {"Mood", "Genres"}},
        {"rename a level",
         SRenameUserKeywordEdit(TString(u"Genre|Techno"), TString(u"House"), 1),
         {u"Genre|Techno|Minimal", u"Genre", u"Genre|Techno"},
         {"Genre|House|Minimal", "Genre", "Genre|House"}},
    };
    for (const Case &test : cases) {
        std::vector<TString> list = STexts(test.before);
        test.edit(list);
        EXPECT_EQ(SUtf8(list), test.after) << test.what;
    }
}

TEST(UserKeywordsFile, AnEditIsSavedAndAFailedSaveKeepsTheOldFile) {
    TempFolder folder;
    const fs::path file = folder / "UserKeywords.txt";
    SSaveUserKeywordsFile(file, STexts({u"Genre", u"Genre|Techno"}));
    EXPECT_EQ(folder.read("UserKeywords.txt"), "Genre\nGenre|Techno\n");
    // The name without the extension must reach the existing file here too, or the edit would
    // start from an empty list.
    SEditUserKeywordsFile(folder / "UserKeywords", SAddUserKeywordEdit(TString(u"Mood")));
    EXPECT_EQ(SUtf8(SLoadUserKeywordsFile(file)), (std::vector<std::string>{"Genre", "Genre|Techno", "Mood"}));

    const std::u16string longName(200, u'k');
    {
        // The file holds 24 bytes and the new line adds 201, so the save passes 64 bytes and
        // fails. The block ends the limit before the file is read back.
        TFileSizeLimit limit(64);
        EXPECT_THROW(SEditUserKeywordsFile(file, SAddUserKeywordEdit(TString(longName))), TException);
    }
    EXPECT_EQ(folder.read("UserKeywords.txt"), "Genre\nGenre|Techno\nMood\n");
}

} // namespace
