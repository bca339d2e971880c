#pragma once
// The environment of this platform: the system folders come from a path provider (the XDG base
// directories), the installation folders from the executable's place, and the per-user folders
// from the application record:
//
//   roaming base      $XDG_CONFIG_HOME/<maker>              current-user base  <roaming base>/<name> <build>
//   preferences       <current-user base>/Preferences       local base         $XDG_DATA_HOME/<maker>
//   database          <local base>/<name> Database          cache              $XDG_CACHE_HOME/<maker>/Cache
//
// A base the system cannot name (no HOME) leaves every folder composed from it empty: a relative
// folder below wherever the program runs would be worse than none.
#include "appenv/AppEnv.h"
#include "appenv/PcSystemPathProvider.h"

#include <optional>

namespace NAppEnv {

class TPcAppEnv : public TBaseAppEnv {
public:
    TPcAppEnv();
    ~TPcAppEnv() override;

    // Creates the per-user folders; the preferences, cache and database folders are required and a
    // failure to make them throws TException.
    void Init(const TPathProviderRef &provider, const TApplicationInfo &info);
    bool IsInitialised() const { return mInitialised; }
    bool IsInsideCommonConfigurationFolder(const path &p);

    TString GetVersionLabel() override { return mVersionLabel; }
    path GetPreferencesFolder() override { return mPreferencesFolder; }
    path GetCacheFolder() override { return mCacheFolder; }
    path GetUserMusicFolder(bool create) override;
    path GetDatabaseFolder() override { return mDatabaseFolder; }
    path GetCurrentUserBaseFolder() override { return mCurrentUserBaseFolder; }
    path GetUserDocumentsFolder() override;
    TString GetUserName() override;
    path GetSystemTempFolder() override { return mProvider->GetTempFolder(); }
    path GetSystemTempFolder2() override { return mProvider->GetTempFolder(); }
    path GetProgramFolder() override;
    path GetResourcesFolder() override;
    path GetRoamingCacheFolder() override;
    path GetOldDatabaseFile() override;
    path GetRoamingCacheDatabaseFolder() override;
    path GetEmojiFontFile() override;
    path GetDocsFolder() override;
    path GetLegalFolder() override;
    path GetTempFolderDefault() override { return GetTempFolder(); }

    path GetLocalAppBaseFolder() const { return mLocalAppBaseFolder; }
    path GetRoamingBaseFolder() const { return mRoamingBaseFolder; }
    path GetCommonConfigurationFolder() const { return mCommonConfigurationFolder; }

private:
    void InitLocalAppBaseFolder();
    void InitRoamingBaseFolder();
    void InitCommonConfigurationFolder();
    void InitCurrentUserBaseFolder();
    void InitPreferencesFolder();
    void InitCacheFolder();
    void InitDatabaseFolder();

    TPathProviderRef mProvider;
    bool mInitialised = false;
    TString mUserName;
    TString mVersionLabel;
    path mPreferencesFolder;
    path mLocalAppBaseFolder;
    path mRoamingBaseFolder;
    path mCommonConfigurationFolder;
    path mCurrentUserBaseFolder;
    path mCacheFolder;
    path mDatabaseFolder;
    std::optional<path> mResourcesFolder;
};

// Creates the environment with the real provider for the given application and makes it current.
// An exception of Init passes on and leaves the previous environment current.
void SSetupEnvironment(const TApplicationInfo &info);
// The same with a provider that knows no system folder, so that no folder is composed or made and
// nothing can fail: the environment of a machine without a usable home folder, for a program that
// goes on when SSetupEnvironment could not make its folders.
void SSetupEnvironmentWithoutSystemFolders(const TApplicationInfo &info);

} // namespace NAppEnv
