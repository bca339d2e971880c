#pragma once
// TKxdLabelDbComponent: the Vexa device label of the browser. The library's Vexa devices are shown in
// three tag folders, one per device category; a tag folder lists the patches of its category (Vexa
// device files whose "device-name" is the folder's name) or the bare built-in Vexa devices of the
// core library. For one Vexa device file it lists the presets that refer to it and reads the file's
// own patch reference and patch name.

#include "library/TDatabaseControl.h"
#include "library/TFileData.h"
#include "library/THotSwapFilter.h"
#include "library/TPatchRefAndName.h"

#include <span>
#include <string>
#include <vector>

class TFileDatabase;

extern const char KCountKxdTagFolder_FileSearch_Query[];
extern const char KCountKxdTagFolder_ForDevice_Query[];
extern const char KCountKxdTagFolders_FileSearch_Query[];
extern const char KGetPatchNameByFileIdQuery[];
extern const char KGetPatchRefByFileIdQuery[];
extern const char KKxdBareDevicesQuery[];
extern const char KKxdBareDevices_FileSearch_Query[];
extern const char KKxdPatchesQuery[];
extern const char KKxdPatches_FileSearch_Query[];
extern const char KKxdQorbPresetWithSearchQuery[];
extern const char KKxdQorbPresetsQuery[];

class TKxdLabelDbComponent final : public TNoopDatabaseComponent {
public:
    explicit TKxdLabelDbComponent(TFileDatabase *database) : mDatabase(database) {}

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;

    // Search patterns are UTF-8 full-text expressions; one of at most two columns does not search.
    // The names of the tag folders to show, always in the order instrument, audio effect, MIDI effect.
    std::vector<TString> CountTagFolders(const std::string &pattern, const THotSwapFilter &filter);
    std::vector<TFileData> FilesForTagFolder(const TString &tagFolder, const std::string &pattern, bool bareDevices);
    std::vector<TFileData> DevicePresets(std::int32_t fileId, const std::string &pattern);
    TPatchRefAndName GetPatchRefAndName(std::int32_t fileId);

private:
    TFileDatabase *mDatabase;
};

// The one tag folder of a device hot-swap (kinds 0 and 1) when it has something to show.
std::vector<TString> SCountKxdTagFolders(TFileDatabase &database, const std::string &pattern,
                                         const THotSwapFilter &filter);
// Each binds the statement its arguments choose and hands it over without running it.
TDbStatementRef SBindKxdPatchesQuery(TFileDatabase &database, const TString &deviceName, const std::string &pattern);
TDbStatementRef SBindKxdBareDevicesQuery(TFileDatabase &database, const TString &tagFolder, const std::string &pattern);
TDbStatementRef SBindKxdDevicePresetsQuery(TFileDatabase &database, std::int32_t fileId, const std::string &pattern);
