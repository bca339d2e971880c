/*
 * Builds trees of versioned application folders and checks which one is chosen as the source of
 * old preferences, and which of its files are copied. A folder name is first parsed into a
 * version; the search then picks the newest suitable one, and the migration weighs the user's base
 * against the common one. The copy runs through a filter that decides file by file. Each test
 * works in a fresh folder, since the result depends on everything that lies beside the candidates.
 */
#include "appenv/PreferencesMigration.h"

#include "appenv_test_support.h"
#include "shared/filesystem/copy.h"

#include <set>

namespace fs = zorvant::filesystem;
using appenv_test::freshFolder;

namespace {

fs::path zpath(const std::filesystem::path &p) { return fs::u8path(p.string()); }

// Stands for the running application. The static lives until the program ends, so the returned
// reference stays valid.
const TApplicationInfo &oxil() {
    static const TApplicationInfo info("Oxil", "12.0");
    return info;
}

// The earlier versions' folders of the checks, and a file that looks like one.
void makeVersionFolders(const std::filesystem::path &base, bool withEqual) {
    // The expected winner is 11.3.13. The others are there to be passed over: a beta, a name with
    // trailing text, an older version and another application whose name merely begins the same.
    for (const char *name :
         {"Oxil 11.3.13/Preferences", "Oxil 12.0b5/Preferences", "Oxil 11.3.13 Beta", "Oxil 10.1", "OxilX 11.0"})
        std::filesystem::create_directories(base / name);
    if (withEqual)
        std::filesystem::create_directories(base / "Oxil 12.0.10/Preferences");
    // As a version 11.9 is newer than 11.3.13, because 9 is greater than 3, so it would win if
    // plain files were considered.
    appenv_test::writeFile(base / "Oxil 11.9", "");
}

} // namespace

TEST(SVersionFromFolderName, PrefixAndOneBlank) {
    EXPECT_EQ(SVersionFromFolderName(TString(u"Oxil 11.3.13"), TString(u"Oxil")).GetText(), "11.3.13");
    EXPECT_FALSE(SVersionFromFolderName(TString(u"OxilX 11.0"), TString(u"Oxil")).IsValid());
    // The prefix is compared with case, so a lower-case name is not a version folder.
    EXPECT_FALSE(SVersionFromFolderName(TString(u"oxil 11.0"), TString(u"Oxil")).IsValid());
    EXPECT_FALSE(SVersionFromFolderName(TString(u"Oxil"), TString(u"Oxil")).IsValid());
    // Text after the version does not make the name invalid; it is kept apart, which lets the
    // search refuse such folders.
    EXPECT_EQ(SVersionFromFolderName(TString(u"Oxil 11.3.13 Beta"), TString(u"Oxil")).GetTrailingText(), "Beta");
}

TEST(SFindPreviousVersionFolder, NewestEarlierReleaseFolder) {
    const auto base = freshFolder();
    makeVersionFolders(base, true);
    // The last argument says whether the application's own version counts. With false 12.0.10 is
    // skipped and 11.3.13 wins; with true 12.0.10 is found.
    const auto found = SFindPreviousVersionFolder(zpath(base), oxil(), false);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->mPath.compare(zpath(base / "Oxil 11.3.13")), 0);
    EXPECT_EQ(found->mVersion.GetText(), "11.3.13");
    const auto equal = SFindPreviousVersionFolder(zpath(base), oxil(), true);
    ASSERT_TRUE(equal);
    EXPECT_EQ(equal->mPath.compare(zpath(base / "Oxil 12.0.10")), 0);
    // A base that does not exist gives no result rather than an error.
    EXPECT_FALSE(SFindPreviousVersionFolder(zpath(base / "missing"), oxil(), false));
}

TEST(SFindPreviousPreferencesFolder, TheFoundFolderMustHoldPreferences) {
    const auto base = freshFolder();
    makeVersionFolders(base, false);
    const auto found = SFindPreviousPreferencesFolder(zpath(base), oxil(), false);
    EXPECT_EQ(found.mPath.compare(zpath(base / "Oxil 11.3.13/Preferences")), 0);
    // The version folder itself stays, so the search still settles on 11.3.13 and then finds no
    // preferences in it.
    std::filesystem::remove_all(base / "Oxil 11.3.13/Preferences");
    // No older folder is tried instead.
    EXPECT_TRUE(SFindPreviousPreferencesFolder(zpath(base), oxil(), false) == TVersionedFolder());
}

TEST(SMigrateOldPreferences, CommonConfigurationAgainstTheUsersBase) {
    const auto folder = freshFolder();
    std::filesystem::create_directories(folder / "user/Oxil 11.3.13/Preferences");
    std::filesystem::create_directories(folder / "common/Oxil 12.0.10/Preferences");
    // The common 12.0.10 is newer than the user's 11.3.13 and is taken, while the user's version
    // is still reported beside it.
    auto result = SMigrateOldPreferences(zpath(folder / "user"), zpath(folder / "common"), oxil());
    EXPECT_EQ(result.mFolder.mPath.compare(zpath(folder / "common/Oxil 12.0.10/Preferences")), 0);
    EXPECT_EQ(result.mUserVersion.GetText(), "11.3.13");

    // Now the common folder holds 10.1, older than 11.3.13, so the choice turns to the user's
    // folder.
    std::filesystem::remove_all(folder / "common/Oxil 12.0.10");
    std::filesystem::create_directories(folder / "common/Oxil 10.1/Preferences");
    result = SMigrateOldPreferences(zpath(folder / "user"), zpath(folder / "common"), oxil());
    EXPECT_EQ(result.mFolder.mPath.compare(zpath(folder / "user/Oxil 11.3.13/Preferences")), 0);

    // A missing user base and an empty common path leave the result default-constructed.
    result = SMigrateOldPreferences(zpath(folder / "nobody"), fs::path(), oxil());
    EXPECT_TRUE(result == TPreferencesMigration());
}

TEST(SIsOldPreferenceToCopy, OnlyTheNamedFilesAndEveryFolderAreCopied) {
    const auto folder = freshFolder();
    const auto old = folder / "Oxil 11.3.13/Preferences";
    // Preferences.cfg and preferences.cfg differ in case alone, so the test needs a file system
    // that keeps them as two files.
    for (const char *name : {"Preferences.cfg", "options.TXT", "Template.xos", "Language.cfg", "Library.cfg",
                             "VorpPreferences.json", "preferences.cfg", "Crash.dmp", "Sub/Library.cfg", "Sub/x.log"})
        appenv_test::writeFile(old / name, "x");
    std::error_code ec;
    // The filter is also asked about folders and must accept them, or the recursion would never
    // reach Sub/Library.cfg. Inside Sub the names are judged as before: x.log stays behind.
    fs::copy(zpath(old), zpath(folder / "new"), fs::copy_options::recursive, &SIsOldPreferenceToCopy,
             &SLogOldPreferenceCopied, ec);
    ASSERT_FALSE(ec) << ec.message();
    std::set<std::string> copied;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder / "new"))
        if (entry.is_regular_file())
            copied.insert(std::filesystem::relative(entry.path(), folder / "new").string());
    EXPECT_EQ(copied, (std::set<std::string>{"Preferences.cfg", "options.TXT", "Template.xos", "Language.cfg",
                                             "Library.cfg", "VorpPreferences.json", "Sub/Library.cfg"}));
}

TEST(SCopyUserControllerScripts, CopiesOnceAndWarnsWhenPresent) {
    const auto folder = freshFolder();
    appenv_test::writeFile(folder / "old/User Controller Scripts/a/init.py", "pass");
    SCopyUserControllerScripts(zpath(folder / "new"), zpath(folder / "old"));
    EXPECT_TRUE(std::filesystem::exists(folder / "new/User Controller Scripts/a/init.py"));
    // The second call finds the target from the first and answers with one warning.
    const auto lines =
        appenv_test::captured([&] { SCopyUserControllerScripts(zpath(folder / "new"), zpath(folder / "old")); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("User Controller Scripts\" dir already exists!")) << lines[0];
}
