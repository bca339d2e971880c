#pragma once
// TDevicesLabelDbComponent: the browser's views of the maker's built-in devices. A device is a device
// folder ('dfld') in a core place (kinds 0 and 8) that carries its type and identifier; its presets are
// the files whose "cont-device-id" is that identifier. The views list the devices of one type, the
// preset folders (virtual folders of a preset group) of one device, its presets in one of them or in
// the device's own folder, its other user presets, and the coloured folders of the core library that
// belong to devices.

#include "library/TColoredDeviceFolder.h"
#include "library/TDatabaseControl.h"
#include "library/TFileData.h"
#include "library/THotSwapFilter.h"

#include <span>
#include <string>
#include <vector>

class TFileDatabase;

extern const char KZorvantDevicesFilteredQuery[];
extern const char KZorvantDevicesFilteredQueryForDrumPads[];
extern const char KZorvantDevicesQuery[];
extern const char KZorvantDevicesQueryForDrumPads[];
extern const char KDeviceIdForDeviceFolderQuery[];
extern const char KOtherPresetsFolderForZorvantDeviceFolderFilteredQuery[];
extern const char KOtherPresetsFolderForZorvantDeviceFolderQuery[];
extern const char KOtherUserPresetsForZorvantDeviceFolderFilteredQuery[];
extern const char KOtherUserPresetsForZorvantDeviceFolderQuery[];
extern const char KPresetFoldersForZorvantDeviceFilteredQuery[];
extern const char KPresetFoldersForZorvantDeviceQuery[];
extern const char KPresetsForZorvantDeviceFilteredQuery[];
extern const char KPresetsForZorvantDeviceFolderFilteredQuery[];
extern const char KPresetsForZorvantDeviceFolderQuery[];
extern const char KPresetsForZorvantDeviceQuery[];
extern const char KBuiltinDevicesWithColoredFoldersQuery[];

class TDevicesLabelDbComponent final : public TNoopDatabaseComponent {
public:
    explicit TDevicesLabelDbComponent(TFileDatabase *database) : mDatabase(database) {}

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;

    // Search patterns are UTF-8 full-text expressions; one of at most two columns does not search, and
    // the preset group then plays no part.
    std::vector<TFileData> ZorvantDevices(std::int32_t presetGroupId, std::int32_t deviceType,
                                          const std::string &pattern, const THotSwapFilter &filter);
    std::vector<TString> PresetFoldersForDevice(std::int32_t presetGroupId, const TString &deviceId,
                                                const std::string &pattern);
    std::vector<TFileData> PresetsForDevice(std::int32_t presetGroupId, const TString &deviceId,
                                            const TString &virtualFolder, const std::string &pattern);
    std::vector<TFileData> PresetsForDeviceFolder(const TString &deviceId, const TString &deviceFolder,
                                                  const std::string &pattern);
    TString DeviceIdForDeviceFolder(std::int32_t folderId);
    // Whether the device has presets in user libraries outside its preset and device folders.
    bool OtherPresetsCount(std::int32_t presetGroupId, const TString &deviceId, const TString &deviceFolder,
                           const std::string &pattern);
    std::vector<TFileData> OtherUserPresetsForDeviceFolder(std::int32_t presetGroupId, const TString &deviceId,
                                                           const TString &deviceFolder, const std::string &pattern);
    std::vector<TColoredDeviceFolder> BuiltinDevicesWithColoredFolders();

private:
    TFileDatabase *mDatabase;
};

// Each binds the statement its arguments choose and hands it over without running it.
TDbStatementRef SBindPresetsForDeviceQuery(TFileDatabase &database, std::int32_t presetGroupId, const TString &deviceId,
                                           const TString &virtualFolder, const std::string &pattern);
TDbStatementRef SBindPresetsForDeviceFolderQuery(TFileDatabase &database, const TString &deviceId,
                                                 const TString &deviceFolder, const std::string &pattern);
