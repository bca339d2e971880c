#pragma once
// The application environment: the one object that knows where the program's folders are. Everyone
// who needs a folder asks the current environment through NAppEnv::IAppEnv; nobody else composes
// these paths. TBaseAppEnv holds what does not depend on the platform; TPcAppEnv adds the rest.
//
// Some operations of the base answer from the *current* environment rather than from the object
// they are called on (sets, reports, temp and usage folders): those folders always follow the
// environment that is current at the time of the call.
#include "appenv/TApplicationInfo.h"
#include "appenv/TVersion.h"
#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <cstdint>
#include <vector>

namespace NAppEnv {

using zorvant::filesystem::path;

class IAppEnv {
public:
    virtual bool IsKind4() = 0;
    virtual bool GetVersionText(TString *target) = 0;
    virtual bool IsKind3() = 0;
    virtual TString GetVersionLabel() = 0;
    virtual bool HasDifferentMajorVersion() = 0;
    virtual path GetPreferencesFolder() = 0;
    virtual path GetCacheFolder() = 0;
    virtual path GetUserMusicFolder(bool create) = 0;
    virtual path GetSetsFolder(bool create) = 0;
    virtual path GetDatabaseFolder() = 0;
    virtual path GetCurrentUserBaseFolder() = 0;
    virtual path GetUserDocumentsFolder() = 0;
    virtual TString GetUserName() = 0;
    virtual path GetSystemTempFolder() = 0;
    virtual path GetSystemTempFolder2() = 0;
    virtual bool IsDevelopmentTree() = 0;
    virtual bool ReturnsFalse() = 0;
    virtual path GetProgramFolder() = 0;
    virtual path GetResourcesFolder() = 0;
    virtual path GetSamplesFolder() = 0;
    virtual path GetModelsFolder() = 0;
    virtual path GetPythonLibFolder() = 0;
    virtual path GetPythonSitePackagesFolder() = 0;
    virtual path GetPython2LibFolder() = 0;
    virtual path GetPython2SitePackagesFolder() = 0;
    virtual path GetScriptPackageFolder() = 0;
    virtual path GetMidiControllerScriptsFolder() = 0;
    virtual path GetDevelopmentRoot() = 0;
    virtual std::vector<path> GetBuiltinFolders() = 0;
    virtual path GetBuiltinFolder() = 0;
    virtual path GetRoamingCacheFolder() = 0;
    virtual path GetOldDatabaseFile() = 0;
    virtual path GetRoamingCacheDatabaseFolder() = 0;
    virtual path GetEmojiFontFile() = 0;
    virtual path GetDocsFolder() = 0;
    virtual path GetLegalFolder() = 0;
    virtual path GetReportsFolder() = 0;
    virtual path GetTempFolder() = 0;
    virtual path GetUsageFolder() = 0;
    virtual path GetTempFolderDefault() = 0;

protected:
    ~IAppEnv() = default;
};

// A counted object together with one of its interfaces: the count lives in the object.
template <class I> struct TCountedPair {
    TPtr<TForgetable> mObject;
    I *mInterface = nullptr;

    TCountedPair() = default;
    template <class T> explicit TCountedPair(T *object) : mObject(object), mInterface(object) {}
    explicit operator bool() const { return mInterface != nullptr; }
    I *operator->() const { return mInterface; }
    void Reset() {
        mInterface = nullptr;
        mObject = nullptr;
    }
};
using TAppEnvRef = TCountedPair<IAppEnv>;

class TBaseAppEnv : public TForgetable, public IAppEnv {
public:
    TBaseAppEnv() = default;
    ~TBaseAppEnv() override = default;

    bool IsKind4() override { return mKind == 4; }
    bool GetVersionText(TString *target) override;
    bool IsKind3() override { return mKind == 3; }
    bool HasDifferentMajorVersion() override;
    path GetSetsFolder(bool create) override;
    bool IsDevelopmentTree() override { return !mDevelopmentRoot.empty(); }
    bool ReturnsFalse() override { return false; }
    path GetSamplesFolder() override;
    path GetModelsFolder() override;
    path GetPythonLibFolder() override;
    path GetPythonSitePackagesFolder() override;
    path GetPython2LibFolder() override;
    path GetPython2SitePackagesFolder() override;
    path GetScriptPackageFolder() override;
    path GetMidiControllerScriptsFolder() override;
    path GetDevelopmentRoot() override { return mDevelopmentRoot; }
    std::vector<path> GetBuiltinFolders() override;
    path GetBuiltinFolder() override;
    path GetReportsFolder() override;
    path GetTempFolder() override;
    path GetUsageFolder() override;

    TApplicationInfo GetApplicationInfo() const { return mApplicationInfo; }
    void SetApplicationInfo(const TApplicationInfo &info) { mApplicationInfo = info; }
    void SetKindAndVersion(std::int32_t kind, const TVersion &version);
    std::int32_t GetKind() const { return mKind; }
    void SetDevelopmentRootFromExecutable();
    // Tests and tools place the environment in a tree of their choosing.
    void SetDevelopmentRoot(const path &root) { mDevelopmentRoot = root; }
    path ChooseDevOrInstalledPath(const char *installed, const char *sourceTree);
    // The built-in controller-script folder, then the source tree's in a development tree. Neither
    // need exist: the library compares folders with them.
    std::vector<path> GetControllerScriptFolders();
    path GetSharedResourcesFolder();

protected:
    path mDevelopmentRoot;
    std::int32_t mKind = 0;
    TVersion mRecordedVersion;
    TApplicationInfo mApplicationInfo;
};

// The holder of the current environment: empty until the environment set-up runs.
TAppEnvRef &SAppEnvHolder();
// A counted copy of the current environment.
TAppEnvRef SGetAppEnv();
// Makes the given environment current and leaves the given pair empty.
void SSetAppEnv(TAppEnvRef &&environment);

// Folders of the current environment; empty without one.
path SPreferencesFolder();
path SCurrentUserBaseFolder();
// Where the log files go: $XDG_STATE_HOME/<maker>/<name and build> of the current environment's
// application; empty without a usable HOME.
path SLogFilesFolder();

} // namespace NAppEnv
