/*
 * Checks where the system path providers find their folders. The null provider answers each
 * request with an empty path; the real one follows the XDG variables and TMPDIR, falling back to
 * folders below HOME. Environment changes are made through inChild, so they do not leak into other
 * tests.
 */
#include "appenv/PcSystemPathProvider.h"

#include "appenv_test_support.h"

namespace fs = zorvant::filesystem;

TEST(TNullPcSystemPathProvider, KnowsNoFolder) {
    TPtr<NAppEnv::TNullPcSystemPathProvider> provider(new NAppEnv::TNullPcSystemPathProvider);
    EXPECT_TRUE(provider->GetLocalAppDataFolder().empty());
    EXPECT_TRUE(provider->GetRoamingAppDataFolder().empty());
    EXPECT_TRUE(provider->GetProgramDataFolder().empty());
    EXPECT_TRUE(provider->GetDocumentsFolder().empty());
    EXPECT_TRUE(provider->GetTempFolder().empty());
    EXPECT_TRUE(provider->GetCacheDataFolder().empty());
}

TEST(TPcSystemPathProvider, XdgFoldersAndOneLineForProgramData) {
    const auto home = appenv_test::freshFolder();
    appenv_test::inChild([&] {
        setenv("HOME", home.c_str(), 1);
        // With these unset the defaults below HOME must come out: .config for roaming data,
        // .local/share for local data and .cache for the cache.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            unsetenv(name);
        setenv("XDG_DATA_DIRS", "/usr/share", 1);
        setenv("TMPDIR", (home / "tmp").c_str(), 1);
        TPtr<NAppEnv::TPcSystemPathProvider> provider(new NAppEnv::TPcSystemPathProvider);
        // Just this call is captured, so the single expected line shows that one entry in
        // XDG_DATA_DIRS gives one search line.
        const auto lines = appenv_test::captured([&] { provider->GetProgramDataFolder(); });
        EXPECT_EQ(provider->GetRoamingAppDataFolder().compare(fs::u8path((home / ".config").string())), 0);
        EXPECT_EQ(provider->GetLocalAppDataFolder().compare(fs::u8path((home / ".local/share").string())), 0);
        EXPECT_EQ(provider->GetCacheDataFolder().compare(fs::u8path((home / ".cache").string())), 0);
        EXPECT_EQ(provider->GetTempFolder().compare(fs::u8path((home / "tmp").string())), 0);
        EXPECT_EQ(lines, std::vector<std::string>{"PcEnvInit: Looking for global app dir at location \"/usr/share\""});
    });
}

TEST(TPcSystemPathProvider, TemporaryFolderThatCannotBeMadeIsEmpty) {
    const auto folder = appenv_test::freshFolder();
    // A regular file stands where TMPDIR needs a folder, so file/tmp cannot be created and the
    // provider must answer with an empty path.
    appenv_test::writeFile(folder / "file", "");
    appenv_test::inChild([&] {
        setenv("TMPDIR", (folder / "file/tmp").c_str(), 1);
        TPtr<NAppEnv::TPcSystemPathProvider> provider(new NAppEnv::TPcSystemPathProvider);
        EXPECT_TRUE(provider->GetTempFolder().empty());
    });
}
