/*
 * Checks which folders the application environment composes, creates and finds again, and which
 * version it reports from an earlier start. Tests of SSetupEnvironment run in a child process,
 * because they change environment variables, the working directory and the environment returned by
 * SGetAppEnv. The other tests build a TPcAppEnv directly and give it a provider whose folders lie
 * below a fresh root, so the machine's real folders play no part. In both ways the folders must be
 * laid out before set-up runs, since set-up looks for earlier versions.
 */
#include "appenv/TPcAppEnv.h"

#include "appenv_test_support.h"
#include "shared/base/TException.h"
#include "shared/filesystem/known_folders.h"

namespace fs = zorvant::filesystem;
using appenv_test::freshFolder;
using NAppEnv::TPathProviderRef;
using NAppEnv::TPcAppEnv;

namespace {

// Converts through the path's narrow string, which is taken as UTF-8, so expected paths can be
// compared with the environment's own path type.
fs::path zpath(const std::filesystem::path &p) { return fs::u8path(p.string()); }

// The static record stays alive for the rest of the process, so callers may keep the reference.
// Its version is 12.0, yet the folders are named after the build version 12.0.10.
const TApplicationInfo &oxil() {
    static const TApplicationInfo info("Oxil", "12.0");
    return info;
}

// Answers each system folder with a fixed name below the root and creates nothing on disk. The
// environment gets it through a TPathProviderRef, and no test deletes it by hand.
class TFixedProvider : public TForgetable, public NAppEnv::IPcSystemPathProvider {
public:
    explicit TFixedProvider(const std::filesystem::path &root) : mRoot(root) {}
    fs::path GetLocalAppDataFolder() override { return at("data"); }
    fs::path GetRoamingAppDataFolder() override { return at("config"); }
    fs::path GetProgramDataFolder() override { return at("programdata"); }
    // An empty path stands for a system without a documents folder.
    fs::path GetDocumentsFolder() override { return mNoDocuments ? fs::path() : at("Documents"); }
    fs::path GetTempFolder() override { return at("tmp"); }
    fs::path GetCacheDataFolder() override { return at("cache"); }
    bool mNoDocuments = false;

private:
    fs::path at(const char *name) { return mRoot.empty() ? fs::path() : zpath(mRoot / name); }
    std::filesystem::path mRoot;
};

// These variables take precedence over the defaults below HOME, so values inherited from the
// machine would move the folders away from the test's own.
void unsetXdg() {
    for (const char *name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DATA_DIRS", "XDG_DOCUMENTS_DIR"})
        unsetenv(name);
}

} // namespace

TEST(SSetupEnvironment, FirstStartCreatesTheFoldersAndTheSecondFindsThem) {
    const auto home = freshFolder();
    appenv_test::inChild([&] {
        setenv("HOME", home.c_str(), 1);
        unsetXdg();
        NAppEnv::SSetupEnvironment(oxil());
        // The counted reference keeps the first environment alive when the second set-up replaces
        // it, which lets both be compared further down.
        auto first = NAppEnv::SGetAppEnv();
        EXPECT_TRUE(std::filesystem::is_directory(home / ".config/Zorvant/Oxil 12.0.10/Preferences"));
        EXPECT_TRUE(std::filesystem::is_directory(home / ".cache/Zorvant/Cache"));
        EXPECT_TRUE(std::filesystem::is_directory(home / ".local/share/Zorvant/Oxil Database"));
        // With no earlier folder there is no version to report: the label is empty and the major
        // version counts as different.
        EXPECT_FALSE(first->IsKind4());
        EXPECT_TRUE(first->HasDifferentMajorVersion());
        EXPECT_EQ(first->GetVersionLabel().Length(), 0);
        EXPECT_EQ(first->GetPreferencesFolder().compare(zpath(home / ".config/Zorvant/Oxil 12.0.10/Preferences")), 0);
        NAppEnv::SSetupEnvironment(oxil());
        auto second = NAppEnv::SGetAppEnv();
        // The folders made by the first run carry the same version, 12.0.10, so this start is of
        // kind 4 and the major version no longer differs.
        EXPECT_TRUE(second->IsKind4());
        EXPECT_FALSE(second->HasDifferentMajorVersion());
        EXPECT_TRUE(second->GetVersionLabel() == TString(u"12.0.10"));
        // The first stays alive while a counted copy holds it.
        EXPECT_NE(first.mInterface, second.mInterface);
        EXPECT_TRUE(first->GetCacheFolder() == second->GetCacheFolder());
    });
}

TEST(SSetupEnvironment, WithoutHomeNoFolderIsComposed) {
    const auto work = freshFolder();
    appenv_test::inChild([&] {
        unsetenv("HOME");
        unsetXdg();
        // A path composed from an empty base would be relative and land in the working directory;
        // an empty work folder at the end shows that nothing was created there.
        std::filesystem::current_path(work);
        NAppEnv::SSetupEnvironment(oxil());
        auto environment = NAppEnv::SGetAppEnv();
        ASSERT_TRUE(environment);
        EXPECT_TRUE(environment->GetPreferencesFolder().empty());
        EXPECT_TRUE(environment->GetCacheFolder().empty());
        EXPECT_TRUE(environment->GetDatabaseFolder().empty());
        EXPECT_TRUE(environment->GetCurrentUserBaseFolder().empty());
        EXPECT_TRUE(environment->GetReportsFolder().empty());
        EXPECT_TRUE(std::filesystem::is_empty(work));
    });
}

TEST(TPcAppEnv, FirstStartFindsTheEarlierVersionsLabel) {
    const auto root = freshFolder();
    // A Preferences folder named after version 11.3.13 is all that the search needs to report that
    // version as the earlier one.
    std::filesystem::create_directories(root / "config/Zorvant/Oxil 11.3.13/Preferences");
    std::filesystem::create_directories(root / "programdata");
    TPtr<TPcAppEnv> environment(new TPcAppEnv);
    environment->Init(TPathProviderRef(new TFixedProvider(root)), oxil());
    EXPECT_EQ(environment->GetKind(), 1);
    EXPECT_EQ(environment->GetVersionLabel(), TString(u"11.3.13"));
    EXPECT_TRUE(environment->HasDifferentMajorVersion());
    // The programdata folder exists but has nothing in it, and that is not enough for a common
    // configuration folder.
    EXPECT_TRUE(environment->GetCommonConfigurationFolder().empty());
    EXPECT_EQ(environment->GetLocalAppBaseFolder().compare(zpath(root / "data/Zorvant")), 0);
    EXPECT_TRUE(environment->IsInitialised());
}

TEST(TPcAppEnv, UserMusicFolderFallsBackToThePreferences) {
    const auto root = freshFolder();
    auto *provider = new TFixedProvider(root);
    // Set before Init, so the environment meets the missing folder from the start.
    provider->mNoDocuments = true;
    TPtr<TPcAppEnv> environment(new TPcAppEnv);
    environment->Init(TPathProviderRef(provider), oxil());
    // The argument decides what happens without a documents folder: false gives an empty path,
    // true gives a Zorvant folder below the preferences.
    EXPECT_TRUE(environment->GetUserMusicFolder(false).empty());
    EXPECT_EQ(environment->GetUserMusicFolder(true).compare(environment->GetPreferencesFolder() / u"Zorvant"), 0);
}

TEST(TPcAppEnv, NeverInitialisedKnowsNoSystemFolder) {
    // Without Init there is no provider to ask, and the getters must answer with an empty path.
    TPtr<TPcAppEnv> environment(new TPcAppEnv);
    EXPECT_TRUE(environment->GetSystemTempFolder().empty());
    EXPECT_TRUE(environment->GetSystemTempFolder2().empty());
    EXPECT_TRUE(environment->GetRoamingCacheFolder().empty());
    EXPECT_TRUE(environment->GetOldDatabaseFile().empty());
    EXPECT_FALSE(environment->IsInitialised());
}

TEST(TPcAppEnv, OldDatabaseFileOnlyForARecordedMajorNine) {
    const auto root = freshFolder();
    appenv_test::writeFile(root / "config/Zorvant/Oxil 9.7.5/Database/files.db", "");
    TPtr<TPcAppEnv> environment(new TPcAppEnv);
    environment->Init(TPathProviderRef(new TFixedProvider(root)), oxil());
    // The 9.7.5 file already exists, but its path is given out only after a version with major
    // number 9 has been recorded; recording 10.1 afterwards takes it away again.
    EXPECT_TRUE(environment->GetOldDatabaseFile().empty());
    environment->SetKindAndVersion(2, TVersion("9.7.5"));
    EXPECT_EQ(environment->GetOldDatabaseFile().compare(zpath(root / "config/Zorvant/Oxil 9.7.5/Database/files.db")),
              0);
    environment->SetKindAndVersion(3, TVersion("10.1"));
    EXPECT_TRUE(environment->GetOldDatabaseFile().empty());
}

TEST(SSetupEnvironment, PreferencesThatCannotBeMadeLeaveNoEnvironment) {
    const auto home = freshFolder();
    // A regular file holds the name of the folder, so creating the directory fails even though its
    // parents exist.
    appenv_test::writeFile(home / ".config/Zorvant/Oxil 12.0.10/Preferences", "a file in the way");
    appenv_test::inChild([&] {
        setenv("HOME", home.c_str(), 1);
        unsetXdg();
        try {
            NAppEnv::SSetupEnvironment(oxil());
            ADD_FAILURE() << "SSetupEnvironment threw no TException";
        } catch (const TException &) {
            // A failed set-up must not leave a half-built environment behind for later callers.
            EXPECT_FALSE(NAppEnv::SGetAppEnv());
        }
    });
}
