/*
 * Composes the program's folders from a few roots: the resources and user folders that other
 * implementations supply, and the development root kept in the object. An empty path means "none"
 * and is passed on through the compositions, so a folder whose root is unset stays unset. Sets,
 * reports, temp and usage folders start from the process-wide environment that SSetAppEnv
 * installs, and come back empty until one is there.
 */
#include "appenv/AppEnv.h"

#include "appenv/ApplicationPaths.h"
#include "diagnostics/log_line.h"
#include "shared/base/TNarrowString.h"
#include "shared/filesystem/known_folders.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/path_utilities.h"

namespace fs = zorvant::filesystem;

namespace NAppEnv {

namespace {

// True when the folder is there already or could be made with its parents. Clearing ec first
// matters for the early return, which would otherwise report success beside an old error.
bool createFolder(const path &p, std::error_code &ec) {
    ec.clear();
    if (fs::is_directory(p))
        return true;
    fs::create_directories(p, ec);
    return !ec;
}

// A reports folder or one below it, made when missing; a failure is a warning and the empty path.
path createdReportsFolder(const path &p) {
    if (p.empty())
        return {};
    std::error_code ec;
    if (!createFolder(p, ec)) {
        zorvant::logging::openLine(zorvant::logging::kWarn, zorvant::logging::defaultCategory())
            << "OxilUsage: Creation of folder " << p << " failed: " << ec.message();
        return {};
    }
    return p;
}

} // namespace

// The text is written whatever the kind; the result tells only whether the kind is 2 or 3. With
// kind 1 the target is filled and the result is still false.
bool TBaseAppEnv::GetVersionText(TString *target) {
    if (target)
        *target = TString::FromUtf8(mRecordedVersion.GetText());
    return mKind == 2 || mKind == 3;
}

// Kind 4 counts as the same version, and a kind other than 2, 3 or 4 as a different one. For 2 and
// 3 the label is parsed: major 11 against a build of major 12 gives true, and so does a label that
// is no valid version.
bool TBaseAppEnv::HasDifferentMajorVersion() {
    if (IsKind4())
        return false;
    if (!GetVersionText(nullptr))
        return true;
    const auto label = GetVersionLabel().ToUtf8();
    const TVersion version(label.Data());
    return !(version.IsValid() && version.GetMajor() == mApplicationInfo.GetBuildVersion()->GetMajor());
}

path TBaseAppEnv::GetSetsFolder(bool create) {
    const auto current = SGetAppEnv();
    if (!current)
        return {};
    const path music = current->GetUserMusicFolder(create);
    if (music.empty())
        return {};
    const path sets = music / u"Sets";
    // The creation error is dropped on purpose of the test below: whatever happened here, only a
    // folder that exists is returned.
    if (create) {
        std::error_code ec;
        createFolder(sets, ec);
    }
    return fs::is_directory(sets) ? sets : path();
}

path TBaseAppEnv::GetBuiltinFolder() { return SJoinedIfSet(GetResourcesFolder(), u"Builtin"); }

// GetSamplesFolder builds on this and so follows the source tree in a development tree;
// GetModelsFolder has a source-tree location of its own.
path TBaseAppEnv::GetSharedResourcesFolder() {
    if (IsDevelopmentTree())
        return mDevelopmentRoot / u"shared/dsp/resources";
    return GetBuiltinFolder();
}

path TBaseAppEnv::GetSamplesFolder() { return SJoinedIfSet(GetSharedResourcesFolder(), u"Samples"); }

path TBaseAppEnv::GetModelsFolder() {
    if (IsDevelopmentTree())
        return mDevelopmentRoot / u"modules/onnxruntime/models";
    return SJoinedIfSet(GetBuiltinFolder(), u"Models");
}

// The installed folder comes first and the source tree's second. Neither is checked for existence,
// so callers must cope with a folder that is not there.
std::vector<path> TBaseAppEnv::GetBuiltinFolders() {
    std::vector<path> folders;
    if (path builtin = GetBuiltinFolder(); !builtin.empty())
        folders.push_back(std::move(builtin));
    if (IsDevelopmentTree())
        folders.push_back(mDevelopmentRoot / u"shared/dsp/resources");
    return folders;
}

std::vector<path> TBaseAppEnv::GetControllerScriptFolders() {
    std::vector<path> folders;
    if (path builtin = SJoinedIfSet(GetResourcesFolder(), u"MIDI Controller Scripts"); !builtin.empty())
        folders.push_back(std::move(builtin));
    if (IsDevelopmentTree())
        folders.push_back(mDevelopmentRoot / u"products/oxil/Oxil/AppOxil/Python/controller-scripts");
    return folders;
}

// IsDevelopmentTree alone picks the side, and there is no falling back: in a development tree a
// missing source folder gives the empty path even if an installed one exists. With the root /src,
// GetPythonLibFolder tests /src/third-party/python3/dist/cpython/Lib.
path TBaseAppEnv::ChooseDevOrInstalledPath(const char *installed, const char *sourceTree) {
    path candidate;
    if (IsDevelopmentTree()) {
        candidate = mDevelopmentRoot / fs::u8path(sourceTree);
    } else {
        candidate = SJoinedIfSet(GetResourcesFolder(), fs::u8path(installed));
    }
    return !candidate.empty() && fs::is_directory(candidate) ? candidate : path();
}

path TBaseAppEnv::GetPythonLibFolder() {
    return ChooseDevOrInstalledPath("Python/lib", "third-party/python3/dist/cpython/Lib");
}
path TBaseAppEnv::GetPythonSitePackagesFolder() {
    return ChooseDevOrInstalledPath("Python/site-packages", "third-party/python3/site-packages");
}
path TBaseAppEnv::GetPython2LibFolder() {
    return ChooseDevOrInstalledPath("Python2/lib", "modules/python/third_party/cpython/Lib");
}
path TBaseAppEnv::GetPython2SitePackagesFolder() {
    return ChooseDevOrInstalledPath("Python2/site-packages", "modules/python/site-packages");
}
path TBaseAppEnv::GetScriptPackageFolder() {
    return ChooseDevOrInstalledPath("Python/zrv.oxil", "products/oxil/Oxil/AppOxil/Python/zrv.oxil");
}
path TBaseAppEnv::GetMidiControllerScriptsFolder() {
    return ChooseDevOrInstalledPath("MIDI Controller Scripts", "products/oxil/Oxil/AppOxil/Python/controller-scripts");
}

// Without a current-user base there is no reports folder: the composition would name a folder
// relative to wherever the program runs.
path TBaseAppEnv::GetReportsFolder() {
    const auto current = SGetAppEnv();
    if (!current)
        return {};
    const path base = current->GetCurrentUserBaseFolder();
    if (base.empty())
        return {};
    path name = fs::u8path(SApplicationInfo().GetName());
    // Appending with += keeps one folder name, "<name> Reports"; the / operator would make
    // "Reports" a subfolder. The ".." below places it beside the user base folder, not in it.
    name += path(u" Reports");
    return createdReportsFolder(fs::native_form(base / u".." / name));
}

// GetReportsFolder makes the parent first. If that fails, its empty path passes through both
// helpers here, so the failure is logged once and not again for the subfolder.
path TBaseAppEnv::GetTempFolder() { return createdReportsFolder(SJoinedIfSet(GetReportsFolder(), u"Temp")); }

path TBaseAppEnv::GetUsageFolder() { return createdReportsFolder(SJoinedIfSet(GetReportsFolder(), u"Usage")); }

void TBaseAppEnv::SetKindAndVersion(std::int32_t kind, const TVersion &version) {
    mKind = kind;
    mRecordedVersion = version;
}

// This also settles IsDevelopmentTree, which is true exactly while the stored root is not empty.
void TBaseAppEnv::SetDevelopmentRootFromExecutable() {
    mDevelopmentRoot = fs::native_form(SFindDevelopmentRoot(SExecutablePath()));
}

TAppEnvRef &SAppEnvHolder() {
    static TAppEnvRef holder;
    return holder;
}

TAppEnvRef SGetAppEnv() { return SAppEnvHolder(); }

// The interface pointer is a bare one; the counted object moved in beside it keeps it valid, so
// the two must change together.
void SSetAppEnv(TAppEnvRef &&environment) {
    auto &holder = SAppEnvHolder();
    holder.mInterface = environment.mInterface;
    holder.mObject = std::move(environment.mObject);
    environment.Reset();
}

path SPreferencesFolder() {
    const auto current = SGetAppEnv();
    return current ? current->GetPreferencesFolder() : path();
}

path SCurrentUserBaseFolder() {
    const auto current = SGetAppEnv();
    return current ? current->GetCurrentUserBaseFolder() : path();
}

path SLogFilesFolder() {
    const auto current = SGetAppEnv();
    // The application info is not part of IAppEnv, hence the cast. An environment not derived from
    // TBaseAppEnv gives no log folder.
    const auto *base = current ? dynamic_cast<TBaseAppEnv *>(current.mInterface) : nullptr;
    if (!base)
        return {};
    std::error_code ec;
    const path state = fs::known_folder_path(fs::known_folder::state, ec);
    if (ec || state.empty())
        return {};
    const auto info = base->GetApplicationInfo();
    const path folder = state / fs::u8path(info.GetMakerName()) / fs::u8path(info.GetNameAndBuild());
    // The outcome is not examined: a path returned from here names the folder but does not promise
    // that it exists.
    fs::create_directories(folder, ec);
    return folder;
}

} // namespace NAppEnv
