/*
 * Checks how well-known folders are derived from environment variables on Linux: an absolute XDG
 * variable wins, otherwise a default below HOME is used, and without either the answer is an empty
 * path with an error. Each test sets its variables through a ScopedEnvironment before asking, so
 * the answers follow the current environment. Further tests cover creation on demand, the
 * temporary directory and the removal of a final ".lnk".
 */
#include "shared/filesystem/known_folders.h"

#include "scoped_environment.h"
#include "shared/filesystem/operations.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace zorvant::filesystem {
namespace {

using testing::ScopedEnvironment;
using testing::TempFolder;

TEST(KnownFolders, XdgVariablesWithDefaultsBelowHome) {
    ScopedEnvironment environment;
    environment.set("HOME", "/home/someone");
    // Unset first, so that values from the machine running the test cannot leak into the expected
    // defaults.
    for (const char *name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR"}) {
        environment.unset(name);
    }
    environment.set("XDG_CACHE_HOME", "/var/cache-of-someone");
    // A relative value is ignored, as the XDG rules say.
    environment.set("XDG_STATE_HOME", "relative/state");
    struct Case {
        known_folder id;
        const char16_t *expected;
    };
    const Case cases[] = {
        {known_folder::roaming_app_data, u"/home/someone/.config"},
        {known_folder::local_app_data, u"/home/someone/.local/share"},
        {known_folder::cache, u"/var/cache-of-someone"},
        {known_folder::state, u"/home/someone/.local/state"},
        {known_folder::documents, u"/home/someone/Documents"},
        {known_folder::fonts, u"/home/someone/.local/share/fonts"},
    };
    for (const Case &c : cases) {
        // Preset to an error to prove that a successful lookup clears it.
        std::error_code ec = std::make_error_code(std::errc::io_error);
        EXPECT_EQ(known_folder_path(c.id, ec).native(), c.expected);
        EXPECT_FALSE(ec);
    }
    std::error_code ec;
    EXPECT_EQ(roaming_app_data_path(ec).native(), u"/home/someone/.config");
    EXPECT_EQ(documents_folder_path(ec).native(), u"/home/someone/Documents");
}

TEST(KnownFolders, DocumentsAsTheDesktopNamesThem) {
    TempFolder temp;
    ScopedEnvironment environment;
    environment.set("HOME", "/home/someone");
    environment.unset("XDG_DOCUMENTS_DIR");
    // The desktop's user-dirs.dirs is looked up in the configuration folder, so pointing that at
    // the temporary folder lets each case supply its own file.
    environment.set("XDG_CONFIG_HOME", temp.utf8());
    struct Case {
        const char *line;
        const char16_t *expected;
    };
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", u"/home/someone/Dokumente"},
        {"# comment\nXDG_DOCUMENTS_DIR=\"/srv/docs\"\n", u"/srv/docs"},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", u"/home/someone/Documents"},
    };
    // The file is rewritten for each case and must be read anew by every call. The last case names
    // just the music folder, so documents fall back to the default below HOME.
    for (const Case &c : cases) {
        temp.write("user-dirs.dirs", c.line);
        std::error_code ec;
        EXPECT_EQ(documents_folder_path(ec).native(), c.expected) << c.line;
    }
    environment.set("XDG_DOCUMENTS_DIR", "/from/variable");
    std::error_code ec;
    EXPECT_EQ(documents_folder_path(ec).native(), u"/from/variable");
}

TEST(KnownFolders, NoHomeGivesAnEmptyAnswer) {
    ScopedEnvironment environment;
    environment.unset("XDG_CONFIG_HOME");
    environment.set("XDG_DATA_HOME", "/data");
    // An empty or relative HOME counts as no home at all, as neither can give an absolute path.
    for (const char *home : {"", "relative-home"}) {
        environment.set("HOME", home);
        std::error_code ec;
        EXPECT_TRUE(known_folder_path(known_folder::roaming_app_data, ec).empty()) << home;
        EXPECT_EQ(ec, std::make_error_code(std::errc::no_such_file_or_directory));
    }
    environment.unset("HOME");
    std::error_code ec;
    EXPECT_TRUE(roaming_app_data_path(ec).empty());
    EXPECT_TRUE(ec);
    // HOME is still unset here, but XDG_DATA_HOME is absolute and suffices by itself.
    EXPECT_EQ(known_folder_path(known_folder::local_app_data, ec).native(), u"/data");
}

TEST(KnownFolders, CreatedOnDemand) {
    TempFolder temp;
    ScopedEnvironment environment;
    environment.set("HOME", temp.utf8());
    environment.unset("XDG_CONFIG_HOME");
    std::error_code ec;
    // Without the create flag the lookup just computes the path, so the folder need not exist and
    // is not made.
    const path folder = known_folder_path(known_folder::roaming_app_data, ec);
    EXPECT_FALSE(exists(folder));
    EXPECT_EQ(known_folder_path(known_folder::roaming_app_data, ec, known_folder_flags::create).native(),
              folder.native());
    EXPECT_TRUE(is_directory(folder));

    temp.write("file", "x");
    // "file" is a regular file, so no folder can be created below it. A failed creation gives an
    // empty path and an error, not the path that was wanted.
    environment.set("XDG_CONFIG_HOME", temp.utf8() + "/file/below");
    EXPECT_TRUE(known_folder_path(known_folder::roaming_app_data, ec, known_folder_flags::create).empty());
    EXPECT_TRUE(ec);
}

TEST(TempDirectory, FromTmpdirCreatedWhenMissing) {
    TempFolder temp;
    ScopedEnvironment environment;
    environment.set("TMPDIR", temp.utf8() + "/made/here");
    std::error_code ec;
    EXPECT_EQ(temp_directory_path(ec), temp / "made/here");
    EXPECT_TRUE(is_directory(temp / "made/here"));

    // A relative TMPDIR is ignored in favour of /tmp. That differs from the case below, where an
    // absolute TMPDIR that cannot be created gives an empty path and no fallback.
    environment.set("TMPDIR", "not-absolute");
    EXPECT_EQ(temp_directory_path(ec).native(), u"/tmp");

    temp.write("file", "x");
    environment.set("TMPDIR", temp.utf8() + "/file/x");
    EXPECT_TRUE(temp_directory_path(ec).empty());
    EXPECT_TRUE(ec);
}

// The extension is matched in any case, but only at the end of the name. The path is tidied too,
// even when nothing is removed: "/a/./a" becomes "/a/a", and the slash after "b.lnk/" is dropped
// before the extension is judged.
TEST(WithoutLnkExtension, RemovesOnlyAFinalLnk) {
    struct Case {
        const char16_t *input;
        const char16_t *expected;
    };
    const Case cases[] = {
        {u"/a/b.lnk", u"/a/b"}, {u"/a/b.LNK", u"/a/b"},  {u"/a/b.Lnk", u"/a/b"}, {u"/a/a.lnk.txt", u"/a/a.lnk.txt"},
        {u"/a/./a", u"/a/a"},   {u"/a/b.lnk/", u"/a/b"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(without_lnk_extension(path(c.input)).native(), c.expected);
    }
}

} // namespace
} // namespace zorvant::filesystem
