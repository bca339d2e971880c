/*
 * Composes the per-user folders from a path provider and the application record, then makes the
 * finished environment current. Init runs once per object in a fixed order, since later folders
 * build on members set earlier. Two policies run through it: base folders that can't be made are
 * logged and stay empty, while required folders throw. The getters below Init mostly look folders
 * up on demand and answer with the empty path when nothing usable exists. The two set-up functions
 * at the end differ in the provider they hand in.
 */
#include "appenv/TPcAppEnv.h"

#include "appenv/ApplicationPaths.h"
#include "appenv/PreferencesMigration.h"
#include "diagnostics/log_line.h"
#include "platform/proc_info.h"
#include "shared/base/TNarrowString.h"
#include "shared/filesystem/known_folders.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/path_utilities.h"
#include "shared/system/SystemRegistry.h"
#include "streams/FileUtilities.h"

namespace fs = zorvant::filesystem;

namespace NAppEnv {

namespace {

zorvant::logging::LogLine defaultLine(std::int32_t level) {
    return zorvant::logging::openLine(level, zorvant::logging::defaultCategory());
}

// The folder when it exists or could be made; else a warning with the step's text and the empty path.
path createdSoftly(const path &p, const char *failureText) {
    if (p.empty())
        return {};
    // An existing folder returns before creation is tried, so the usual start makes nothing and
    // logs nothing.
    if (fs::is_directory(p))
        return p;
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec) {
        defaultLine(zorvant::logging::kWarn) << failureText << ec.message();
        return {};
    }
    return p;
}

// The empty path passes through without an error, because it means the base is unknown, not that
// creation failed. This lets the provider without system folders get through Init without an
// exception.
path createdHard(const path &p) { return p.empty() ? path() : SCreateDirectories(p); }

} // namespace

// Starts with the provider that knows no folders, so that getters such as GetSystemTempFolder have
// an object to call before Init replaces it.
TPcAppEnv::TPcAppEnv() : mProvider(new TNullPcSystemPathProvider) {}

TPcAppEnv::~TPcAppEnv() = default;

// The record comes first because the steps compose names from it. The roaming base must precede
// the current-user base, which must precede the preferences; the local base must precede the
// database folder. The common configuration folder must be known before the preferences step,
// which passes it to the migration. mInitialised is set last, so it stays false when a required
// folder throws.
void TPcAppEnv::Init(const TPathProviderRef &provider, const TApplicationInfo &info) {
    mProvider = provider;
    SetApplicationInfo(info);
    InitLocalAppBaseFolder();
    InitRoamingBaseFolder();
    InitCommonConfigurationFolder();
    InitCurrentUserBaseFolder();
    InitPreferencesFolder();
    InitCacheFolder();
    InitDatabaseFolder();
    SetDevelopmentRootFromExecutable();
    mInitialised = true;
}

void TPcAppEnv::InitLocalAppBaseFolder() {
    mLocalAppBaseFolder =
        createdSoftly(SJoinedIfSet(mProvider->GetLocalAppDataFolder(), fs::u8path(mApplicationInfo.GetMakerName())),
                      "AppEnv: failed to create local app base dir: ");
}

void TPcAppEnv::InitRoamingBaseFolder() {
    mRoamingBaseFolder =
        createdSoftly(SJoinedIfSet(mProvider->GetRoamingAppDataFolder(), fs::u8path(mApplicationInfo.GetMakerName())),
                      "AppEnv: Failed to create roaming base dir: ");
}

// This folder is used only where it already exists: nothing creates it, no warning is logged, and
// the member otherwise stays empty.
void TPcAppEnv::InitCommonConfigurationFolder() {
    const path programData = mProvider->GetProgramDataFolder();
    if (programData.empty())
        return;
    path candidate = programData / fs::u8path(mApplicationInfo.GetMakerName()) / u"CommonConfiguration";
    if (fs::is_directory(candidate))
        mCommonConfigurationFolder = std::move(candidate);
}

// Builds on the roaming base as it turned out, so a failed roaming base also leaves this folder
// empty instead of giving a relative path.
void TPcAppEnv::InitCurrentUserBaseFolder() {
    mCurrentUserBaseFolder =
        createdSoftly(SJoinedIfSet(mRoamingBaseFolder, fs::u8path(mApplicationInfo.GetNameAndBuild())),
                      "AppEnv: failed to create current user base dir: ");
}

void TPcAppEnv::InitPreferencesFolder() {
    if (mCurrentUserBaseFolder.empty()) {
        defaultLine(zorvant::logging::kWarn) << "AppEnv: no preferences folder: the user's base folder is unknown";
        return;
    }
    const path candidate = mCurrentUserBaseFolder / u"Preferences";
    // Whether the folder exists decides between a known user and a first start of this build, so
    // the test has to come before the creation. Once the folder is made, later starts take this
    // branch and skip the migration.
    if (fs::is_directory(candidate)) {
        SetKindAndVersion(4, TVersion());
        mVersionLabel = TString::FromUtf8(mApplicationInfo.GetBuildVersionText());
    } else {
        // A failure here throws before the migration begins, and mPreferencesFolder is then still
        // empty.
        createdHard(candidate);
        const auto migration =
            SMigrateOldPreferences(mRoamingBaseFolder, mCommonConfigurationFolder, TApplicationInfo(mApplicationInfo));
        // After a migration the label shows the version text the migration reports, not the
        // running build's text as in the branch above.
        mVersionLabel = TString::FromUtf8(migration.mUserVersion.GetText());
        SetKindAndVersion(1, TVersion());
    }
    mPreferencesFolder = candidate;
}

void TPcAppEnv::InitCacheFolder() {
    const path base = SJoinedIfSet(mProvider->GetCacheDataFolder(), fs::u8path(mApplicationInfo.GetMakerName()));
    mCacheFolder = createdHard(SJoinedIfSet(base, u"Cache"));
}

void TPcAppEnv::InitDatabaseFolder() {
    // The name is completed with += because / would start a new folder level: a record named X
    // gives the single folder "X Database".
    path name = fs::u8path(mApplicationInfo.GetName());
    name += path(u" Database");
    mDatabaseFolder = createdHard(SJoinedIfSet(mLocalAppBaseFolder, name));
}

// The folder asked about must itself be an existing directory, so the path of a file gives false
// even when it lies inside. With no common configuration folder the answer is false as well.
bool TPcAppEnv::IsInsideCommonConfigurationFolder(const path &p) {
    return fs::is_directory(p) && !mCommonConfigurationFolder.empty() && fs::is_directory(mCommonConfigurationFolder) &&
           fs::is_inside_normalized(p, mCommonConfigurationFolder);
}

path TPcAppEnv::GetUserMusicFolder(bool create) {
    path base = mProvider->GetDocumentsFolder();
    // Without a documents folder the music folder moves below the preferences; with neither there
    // is no base, and the result is empty.
    if (base.empty())
        base = mPreferencesFolder;
    if (base.empty())
        return {};
    const path folder = base / fs::u8path(mApplicationInfo.GetMakerName());
    if (create && !fs::is_directory(folder)) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            defaultLine(zorvant::logging::kWarn) << "AppEnv: Failed to create user music dir: " << ec.message();
            return {};
        }
    }
    // Checked again because without create the folder may be absent; the caller then gets the
    // empty path and not a path that leads nowhere.
    return fs::is_directory(folder) ? folder : path();
}

// Asks the system directly and reads the process-wide record, so neither the provider nor the
// record given to Init affects the result. Each call that finds a documents folder also creates
// the maker's folder in it when it is absent.
path TPcAppEnv::GetUserDocumentsFolder() {
    std::error_code ec;
    const path documents = fs::known_folder_path(fs::known_folder::documents, ec);
    if (ec || documents.empty())
        return {};
    const path folder = documents / fs::u8path(SApplicationInfo().GetMakerName());
    fs::create_directories(folder, ec);
    return ec ? path() : folder;
}

TString TPcAppEnv::GetUserName() {
    // The name is kept after the first lookup; an empty result is not kept, so the next call asks
    // again.
    if (mUserName.Length() == 0)
        mUserName = TString::FromUtf8(zorvant::platform::effective_user_name());
    return mUserName;
}

path TPcAppEnv::GetProgramFolder() {
    const path executableFolder = SExecutablePath().parent_path();
    if (IsDevelopmentTree())
        return executableFolder;
    const path parent = executableFolder.parent_path();
    // A program started from below an Extensions folder belongs to the installation two levels
    // above that folder. With the executable in /a/b/Extensions/c, parent is /a/b/Extensions, its
    // grandparent is /a, and the result is /a/Program.
    if (!parent.empty() && parent.filename().compare(path(u"Extensions")) == 0)
        return fs::native_form(parent.parent_path().parent_path() / u"Program");
    return executableFolder;
}

path TPcAppEnv::GetResourcesFolder() {
    // The optional tells "not searched yet" from "searched and found nothing": an empty path is
    // stored too, so the search happens once per environment.
    if (!mResourcesFolder) {
        const path found = IsDevelopmentTree() ? mDevelopmentRoot / u"products/oxil/Oxil/AppOxil/Resources"
                                               : SFindResourcesFolder(SExecutablePath());
        mResourcesFolder = found.empty() ? path() : fs::native_form(found);
    }
    return *mResourcesFolder;
}

path TPcAppEnv::GetRoamingCacheFolder() { return SJoinedIfSet(mRoamingBaseFolder, u"Cache"); }

path TPcAppEnv::GetRoamingCacheDatabaseFolder() {
    const path folder = SJoinedIfSet(mRoamingBaseFolder, u"Cache/Database");
    return !folder.empty() && fs::is_directory(folder) ? folder : path();
}

path TPcAppEnv::GetOldDatabaseFile() {
    TString text;
    if (!GetVersionText(&text) || mRoamingBaseFolder.empty())
        return {};
    const TVersion version(text.ToUtf8().Data());
    if (!version.IsValid() || version.GetMajor() != 9)
        return {};
    TString name(u"Oxil ");
    name += text;
    const path file = mRoamingBaseFolder / path(name.View()) / u"Database/files.db";
    return fs::is_regular_file(file) ? file : path();
}

// The registry value supplies the font's file name and the known folder its place; either one
// missing gives the empty path. Whether the file exists is not checked.
path TPcAppEnv::GetEmojiFontFile() {
    const auto value = SReadRegistryString(TString("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"),
                                           TString("Segoe UI Emoji (TrueType)"));
    std::error_code ec;
    const path fonts = fs::known_folder_path(fs::known_folder::fonts, ec);
    if (!value || ec || fonts.empty())
        return {};
    return fonts / path(value->View());
}

path TPcAppEnv::GetDocsFolder() {
    const path folder = SJoinedIfSet(fs::parent_of(SExecutableFolder()), u"Docs");
    return !folder.empty() && fs::is_directory(folder) ? folder : path();
}

path TPcAppEnv::GetLegalFolder() {
    // In a development tree the path is returned without testing that it exists, unlike the
    // installed folder below.
    if (IsDevelopmentTree())
        return fs::native_form(mDevelopmentRoot / u"products/oxil/installation/Shared/Legal");
    const path folder = SJoinedIfSet(fs::parent_of(SExecutableFolder()), u"Legal");
    return !folder.empty() && fs::is_directory(folder) ? folder : path();
}

namespace {

void setUpEnvironmentWith(TPathProviderRef provider, const TApplicationInfo &info) {
    TPtr<TPcAppEnv> environment(new TPcAppEnv);
    // Init must finish before the environment is published: if it throws, the smart pointer
    // releases the new object and SSetAppEnv is not reached.
    environment->Init(provider, info);
    // The environment holds its own reference.
    provider.Reset();
    TAppEnvRef current(environment.Get());
    SSetAppEnv(std::move(current));
}

} // namespace

void SSetupEnvironment(const TApplicationInfo &info) {
    defaultLine(zorvant::logging::kInfo) << "Init: Setup environment";
    setUpEnvironmentWith(TPathProviderRef(new TPcSystemPathProvider), info);
}

void SSetupEnvironmentWithoutSystemFolders(const TApplicationInfo &info) {
    setUpEnvironmentWith(TPathProviderRef(new TNullPcSystemPathProvider), info);
}

} // namespace NAppEnv
