// NFileSystemLibrary::ILibrary of the library front end, first part: library folders and roots, the
// label views, the library-wide resets, plug-ins, virtual folders and packs. Each operation forwards
// to the open database or one of its components; without one it answers its empty result.

#include "library/TByFileTypeLabelDbComponent.h"
#include "library/TCrateDbComponent.h"
#include "library/TDevicesLabelDbComponent.h"
#include "library/TDrumsLabelDbComponent.h"
#include "library/TFileDatabase.h"
#include "library/TFileDbMetadata.h"
#include "library/TKxdCommonDbComponent.h"
#include "library/TKxdLabelDbComponent.h"
#include "library/TMatchFilesDbComponent.h"
#include "library/TPackLabelDbComponent.h"
#include "library/TPluginsLabelDbComponent.h"
#include "library/TSoundAnalysisDbComponent.h"
#include "library/TSoundsLabelDbComponent.h"
#include "library/TTemplatesLabelDbComponent.h"
#include "shared/oxil-library/LFileSystem.h"

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

// The caller gets back the list the database answers with, which need not be the list passed in.
// Use the result for further work, and note that an empty one can also mean that no database is
// open.
std::vector<TLibraryFolder> LFileSystem::SetLibraryFolders(const std::vector<TLibraryFolder> &folders) {
    return OnOpenDatabase([&](TFileDatabase &database) { return database.SetLibraryFolders(folders); });
}

// The lambda captures nothing since there are no arguments. Where arguments exist, the lambdas in
// these methods capture them by reference, which works for the value-returning ones because the
// lambda has to finish before the method can return its result.
std::vector<TLibraryFolder> LFileSystem::LoadLibraryRoots() {
    return OnOpenDatabase([](TFileDatabase &database) { return database.LoadLibraryRoots(); });
}

// The folders are handed over as one list, so a caller passes all the unavailable places together.
void LFileSystem::SetUnavailablePlaces(const std::vector<fs::path> &folders) {
    OnOpenDatabase([&](TFileDatabase &database) { database.SetUnavailablePlaces(folders); });
}

// Works on the library's record by path. No disk operation is called here; moving the file itself
// is the task of MoveFileOnDisk.
void LFileSystem::MoveFileByPath(const fs::path &oldPath, const fs::path &newPath) {
    OnOpenDatabase([&](TFileDatabase &database) { database.MoveFileByPath(oldPath, newPath); });
}

std::vector<TFileSystemItem> LFileSystem::FindFilesByFileName(const TString &pattern, std::int32_t folderId) {
    return OnOpenDatabase([&](TFileDatabase &database) { return database.FindFilesByFileName(pattern, folderId); });
}

// Without an open database the answer is false, so false alone does not prove that the path can be
// written to.
bool LFileSystem::IsBelowReadOnlyLibraryRoots(const fs::path &path) {
    return OnOpenDatabase([&](TFileDatabase &database) { return database.IsBelowReadOnlyLibraryRoots(path); });
}

// The texts returned are tag folders of the sounds label, the kind of value that
// FindFilesForTagFolder takes as its first argument.
std::vector<TString> LFileSystem::FindTagFolders(const std::string &pattern, const THotSwapFilter &filter) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetSoundsLabelComponent().FindTagFolders(pattern, filter); });
}

// Takes no hot-swap filter, unlike the folder query above, so a folder found under a filter is
// listed here without it.
std::vector<TFileData> LFileSystem::FindFilesForTagFolder(const TString &tagFolder, const std::string &pattern) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetSoundsLabelComponent().FindFilesForTagFolder(tagFolder, pattern);
    });
}

// Despite the name the result is a list of texts, not a number; a caller that wants the count
// takes the size of the list.
std::vector<TString> LFileSystem::CountKxdTagFolders(const std::string &pattern, const THotSwapFilter &filter) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetKxdLabelComponent().CountTagFolders(pattern, filter); });
}

std::vector<TFileData> LFileSystem::KxdDevicePresets(std::int32_t fileId, const std::string &pattern) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetKxdLabelComponent().DevicePresets(fileId, pattern); });
}

// bareDevices is passed through unchanged to the component, which is the one to interpret it. As
// with the sounds label, no hot-swap filter is applied at this level.
std::vector<TFileData> LFileSystem::KxdFilesForTagFolder(const TString &tagFolder, const std::string &pattern,
                                                         bool bareDevices) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetKxdLabelComponent().FilesForTagFolder(tagFolder, pattern, bareDevices);
    });
}

// With no open database the result is an empty TPatchRefAndName, so check its contents before
// using it as a reference.
TPatchRefAndName LFileSystem::GetPatchRefAndName(std::int32_t fileId) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetKxdLabelComponent().GetPatchRefAndName(fileId); });
}

// Gives the folder names for one device inside one preset group. PresetsForDevice takes the same
// group and device plus one virtual folder and lists the presets.
std::vector<TString> LFileSystem::PresetFoldersForDevice(std::int32_t presetGroupId, const TString &deviceId,
                                                         const std::string &pattern) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetDevicesLabelComponent().PresetFoldersForDevice(presetGroupId, deviceId, pattern);
    });
}

// Selects by numeric device type, whereas the preset queries around it select by the text device
// id.
std::vector<TFileData> LFileSystem::ZorvantDevices(std::int32_t presetGroupId, std::int32_t deviceType,
                                                   const std::string &pattern, const THotSwapFilter &filter) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetDevicesLabelComponent().ZorvantDevices(presetGroupId, deviceType, pattern, filter);
    });
}

// All four criteria reach the component as given, including an empty virtual folder; no case is
// singled out here.
std::vector<TFileData> LFileSystem::PresetsForDevice(std::int32_t presetGroupId, const TString &deviceId,
                                                     const TString &virtualFolder, const std::string &pattern) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetDevicesLabelComponent().PresetsForDevice(presetGroupId, deviceId, virtualFolder, pattern);
    });
}

// Leads from a folder id to the device id text that the preset queries expect.
TString LFileSystem::DeviceIdForDeviceFolder(std::int32_t folderId) {
    // Ids start at 1, so 0 or a negative id gets an empty text without asking the database.
    if (folderId < 1)
        return TString();
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetDevicesLabelComponent().DeviceIdForDeviceFolder(folderId); });
}

// Needs no preset group, unlike PresetsForDevice: device id and device folder are enough to select
// the presets.
std::vector<TFileData> LFileSystem::PresetsForDeviceFolder(const TString &deviceId, const TString &deviceFolder,
                                                           const std::string &pattern) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetDevicesLabelComponent().PresetsForDeviceFolder(deviceId, deviceFolder, pattern);
    });
}

// The caller receives a yes or no, not a number, whatever the name suggests: three matching
// presets and one both read as true. To get the presets themselves, call
// OtherUserPresetsForDeviceFolder with the same four arguments.
bool LFileSystem::OtherPresetsCount(std::int32_t presetGroupId, const TString &deviceId, const TString &deviceFolder,
                                    const std::string &pattern) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetDevicesLabelComponent().OtherPresetsCount(presetGroupId, deviceId, deviceFolder, pattern);
    });
}

std::vector<TFileData> LFileSystem::OtherUserPresetsForDeviceFolder(std::int32_t presetGroupId, const TString &deviceId,
                                                                    const TString &deviceFolder,
                                                                    const std::string &pattern) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetDevicesLabelComponent().OtherUserPresetsForDeviceFolder(presetGroupId, deviceId,
                                                                                   deviceFolder, pattern);
    });
}

std::vector<TFileData> LFileSystem::AllDrumKits(const std::string &pattern, const THotSwapFilter &filter) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetDrumsLabelComponent().AllDrumKits(pattern, filter); });
}

// Returns a list although the name speaks of one kit, so callers must be ready for an empty
// result.
std::vector<TFileData> LFileSystem::BareDrumKitFromCoreLibrary(const std::string &pattern,
                                                               const THotSwapFilter &filter) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetDrumsLabelComponent().BareDrumKitFromCoreLibrary(pattern, filter);
    });
}

// The answer is a list of texts and not a bool; test it for emptiness to learn whether there are
// virtual folders.
std::vector<TString> LFileSystem::DoVirtualFoldersExist(const std::string &pattern, const THotSwapFilter &filter) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetDrumsLabelComponent().DoVirtualFoldersExist(pattern, filter);
    });
}

// Takes the same arguments as DoVirtualFoldersExist but runs the component's separate search, so
// the two lists should not be assumed equal.
std::vector<TString> LFileSystem::FindVirtualFolders(const std::string &pattern, const THotSwapFilter &filter) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetDrumsLabelComponent().FindVirtualFolders(pattern, filter); });
}

// The filter is passed here again, so use the one given to FindVirtualFolders if the files are to
// match the folders listed.
std::vector<TFileData> LFileSystem::FindFilesInVirtualFolder(const TString &virtualFolder, const std::string &pattern,
                                                             const THotSwapFilter &filter) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetDrumsLabelComponent().FindFilesInVirtualFolder(virtualFolder, pattern, filter);
    });
}

// The mask goes to the component as it is; a mask of 0 is not treated specially here.
std::vector<TFileData> LFileSystem::AllFilesOrFoldersForMask(const std::string &pattern, std::int32_t fileKindMask) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetByFileTypeLabelComponent().AllFilesOrFoldersForMask(pattern, fileKindMask);
    });
}

std::vector<TFileData> LFileSystem::AllSongsFromProjectTemplates(const std::string &pattern) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetTemplatesLabelComponent().AllSongsFromProjectTemplates(pattern);
    });
}

// Reaches two levels down from the given id and is answered by the crate component. AllChildren
// covers one level and is answered by the match-files component.
std::vector<TFileData> LFileSystem::AllGrandChildren(std::int32_t grandparentId, const std::string &text,
                                                     const THotSwapFilter &filter) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetCrateComponent().AllGrandChildren(grandparentId, text, filter);
    });
}

// One file id can yield several entries or none, hence the list. The key id is part of the query.
std::vector<TFileData> LFileSystem::GetFileData(std::int32_t fileId, ol::MetadataKeyId keyId) {
    return OnOpenDatabase([&](TFileDatabase &database) { return database.GetFileData(fileId, keyId); });
}

// The database query behind this general name is GetSamplesWithAncestor, so look there for which
// files count.
std::vector<TFileData> LFileSystem::FilesUnderAncestor(std::int32_t ancestorId) {
    return OnOpenDatabase([&](TFileDatabase &database) { return database.GetSamplesWithAncestor(ancestorId); });
}

std::vector<TPackRecord> LFileSystem::LoadAllPacks(const std::string &text, const THotSwapFilter &filter) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetPackLabelComponent().LoadAllPacks(text, filter); });
}

std::vector<TFileData> LFileSystem::AllChildren(std::int32_t folderId, const std::string &text,
                                                const THotSwapFilter &filter) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetMatchFilesComponent().AllChildren(folderId, text, filter); });
}

// Resolves the path to an id first and leaves the rest to the id version. A path that resolves to
// an id below 1 therefore yields an empty TFileData.
TFileData LFileSystem::GetFileDataWithDeviceVirtualPathAt(const fs::path &path) {
    return GetFileDataWithDeviceVirtualPath(FindFileIdByPath(path));
}

TFileData LFileSystem::GetFileDataWithDeviceVirtualPath(std::int32_t fileId) {
    // Stops ids below 1 before the query, which also covers failed lookups handed on by the path
    // version.
    if (fileId < 1)
        return TFileData();
    return OnOpenDatabase([&](TFileDatabase &database) { return database.GetFileDataWithDeviceVirtualPath(fileId); });
}

// The product id is optional and passed on as such, so no product and product 0 stay distinct.
std::vector<std::int32_t> LFileSystem::FilesOfSubtype(std::int32_t subtype, std::optional<std::int32_t> productId) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetKxdCommonComponent().FilesOfSubtype(subtype, productId); });
}

// Takes no file id: the reset is meant for the whole library. SetAllColorsKeepingPendingExport
// deals with a single file.
void LFileSystem::ResetAllColors() {
    OnOpenDatabase([](TFileDatabase &database) { database.GetMetadataComponent().ResetAllColors(); });
}

void LFileSystem::RemoveAllKeywords() {
    OnOpenDatabase([](TFileDatabase &database) { database.GetMetadataComponent().RemoveAllKeywords(); });
}

// Both steps run in one callback, so without an open database neither happens.
void LFileSystem::RemoveAllFeatureValues() {
    OnOpenDatabase([](TFileDatabase &database) {
        database.GetSoundAnalysisComponent().RemoveAllFeatureValues();
        // Counted after the removal, so that whoever compares the count finds the values already
        // gone; if the removal throws, the count stays as it was.
        database.IncrementFeValuesUpdateCount();
    });
}

void LFileSystem::ResetScannerVersionForAllPlugins() {
    OnOpenDatabase([](TFileDatabase &database) { database.GetMetadataComponent().ResetScannerVersionForAllPlugins(); });
}

// Plug-ins are listed here with pattern and filter, while PluginPresets goes on from one plug-in's
// device id and takes no filter.
std::vector<TFileData> LFileSystem::LoadAllEnabledPlugins(const std::string &pattern, const THotSwapFilter &filter) {
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetPluginsLabelComponent().LoadAllEnabledPlugins(pattern, filter);
    });
}

std::vector<TFileData> LFileSystem::PluginPresets(const TString &deviceId, const std::string &pattern) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetPluginsLabelComponent().PluginPresets(deviceId, pattern); });
}

// Has no selection argument, so it cannot be used to drop a single plug-in.
void LFileSystem::DeleteAllPlugins() {
    OnOpenDatabase([](TFileDatabase &database) { database.GetPluginsLabelComponent().DeleteAllPlugins(); });
}

// Handled by the database itself, not by the drums component that answers the virtual folder
// queries above.
void LFileSystem::ClearVirtualFolders(const std::vector<TVirtualFolderEntry> &folders) {
    OnOpenDatabase([&](TFileDatabase &database) { database.ClearVirtualFolders(folders); });
}

void LFileSystem::UpdatePlugins(const std::vector<TPluginEntry> &plugins) {
    OnOpenDatabase([&](TFileDatabase &database) { database.GetPluginsLabelComponent().UpdatePlugins(plugins); });
}

// Reaches the database directly, on the calling thread's path; UpdateAvailablePacksAsync uses it
// as the fallback.
void LFileSystem::UpdateAvailablePacks(const std::vector<TPackRecord> &packs) {
    OnOpenDatabase([&](TFileDatabase &database) { database.GetPackLabelComponent().UpdateAvailablePacks(packs); });
}

void LFileSystem::UpdateUnavailablePacks(const std::vector<TPackRecord> &packs) {
    OnOpenDatabase([&](TFileDatabase &database) { database.GetPackLabelComponent().UpdateUnavailablePacks(packs); });
}

// Hands the packs to the asynchronous file register when one is found. Without one the update is
// made directly before returning, so callers must not count on the call being quick, and errors
// from the database can surface here.
void LFileSystem::UpdateAvailablePacksAsync(const std::vector<TPackRecord> &packs) {
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister())
        fileRegister->UpdateAvailablePacks(packs);
    else
        UpdateAvailablePacks(packs);
}

// Same choice as for the available packs. The register is looked up anew on each call, so one that
// appears or goes away between two calls changes the route.
void LFileSystem::UpdateUnavailablePacksAsync(const std::vector<TPackRecord> &packs) {
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister())
        fileRegister->UpdateUnavailablePacks(packs);
    else
        UpdateUnavailablePacks(packs);
}
