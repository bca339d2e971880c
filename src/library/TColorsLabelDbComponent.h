#pragma once
// TColorsLabelDbComponent: the browser's colour labels: everything in the library's places that carries
// one colour (one bit of files.colors, named by its index): files and folders, the maker's devices, and
// the enabled plug-ins. A search also lists coloured folders that hold a match, device folders and
// Vexa devices with matching presets, and coloured devices with matching presets in their preset
// virtual folders. During a hot-swap the list keeps what the target can take.

#include "library/TDatabaseControl.h"
#include "library/TFileData.h"
#include "library/THotSwapFilter.h"

#include <span>
#include <string>
#include <vector>

class TFileDatabase;

extern const char KAllFilesOrFoldersForColorsAndMaskQuery[];
extern const char KAllFilesOrFoldersForColorsAndMask_FilteredQuery[];
extern const char KDevicesOfTypeWithMatchingPresetsInVirtualFolders[];
extern const char KHotSwapByFileTypeColorsQuery[];
extern const char KHotSwapByFileTypeColors_FilteredQuery[];
extern const char KHotSwapDevicesColorsQuery[];
extern const char KHotSwapDevicesColors_FilteredQuery[];
extern const char KHotSwapDevicesInInstrumentChainColorsQuery[];
extern const char KHotSwapDevicesInInstrumentChainColors_FilteredQuery[];
extern const char KHotSwapDevicesInInstrumentColors_FilteredQuery[];
extern const char KHotSwapDevicesInInstrumentQuery[];
extern const char KLoadEnabledColorsPluginsQuery[];
extern const char KLoadEnabledColorsPlugins_FilterSearchQuery[];
extern const char KLoadEnabledColorsPlugins_HotswapQuery[];
extern const char KLoadEnabledColorsPlugins_SearchHotswapQuery[];

class TColorsLabelDbComponent final : public TNoopDatabaseComponent {
public:
    explicit TColorsLabelDbComponent(TFileDatabase *database) : mDatabase(database) {}

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;

    // The colour index must not be negative (asserted; the process ends). Search patterns are UTF-8
    // full-text expressions; one of at most two columns does not search. With a search the file rows
    // come in file_id order, each once, a direct match preferred; the plug-in rows follow.
    std::vector<TFileData> FilesForColor(std::int32_t index, const std::string &pattern, const THotSwapFilter &filter);

private:
    TFileDatabase *mDatabase;
};

// Each binds the statement its arguments choose and hands it over without running it.
TDbStatementRef SBindColorsQuery(TFileDatabase &database, std::int32_t index, const std::string &pattern,
                                 const THotSwapFilter &filter);
TDbStatementRef SBindEnabledColorsPluginsQuery(TFileDatabase &database, std::int32_t index, const std::string &pattern,
                                               const THotSwapFilter &filter);
// The coloured device folders of the type with presets that match the search in the virtual folders of
// the preset group; for search patterns only.
std::vector<TFileData> SBindDevicesWithPresetsInVirtualFoldersQuery(TFileDatabase &database, std::int32_t index,
                                                                    const std::string &pattern, std::int32_t deviceType,
                                                                    std::int32_t presetGroup);
std::vector<TFileData> SColorDevicesForFilter(TFileDatabase &database, std::int32_t index, const std::string &pattern,
                                              const THotSwapFilter &filter);
std::vector<TFileData> SColorDevicesOfAllTypes(TFileDatabase &database, std::int32_t index, const std::string &pattern);
// The preset virtual-folder group of a device type: 5 audio effects, 6 MIDI effects, else 2.
std::int32_t SPresetGroupForDeviceType(std::int32_t deviceType);

// By file_id; of two rows of one file the direct match first.
bool SCompareFileDataByIdDirectFirst(const TFileData &left, const TFileData &right);
// Adds the other rows and leaves each file once, in file_id order, a direct match preferred.
void SAppendFileDataUniqueById(std::vector<TFileData> &target, const std::vector<TFileData> &other);
// Moves the rows not named after the drum-group device to the front, in their order: the new end.
std::vector<TFileData>::iterator SRemoveBuiltinDeviceNameEntries(std::vector<TFileData>::iterator first,
                                                                 std::vector<TFileData>::iterator last);
