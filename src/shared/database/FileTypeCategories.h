#pragma once
// How the library classifies a file-type id: the category bits stored per file in the "file_kind"
// column, the weights by which the browser orders kinds of items (the smaller first) and the short
// display name of an item. They read the rows of the file-type table (shared/base/FileTypes.def) by
// type id, without the registry, and also know the ids that name no file type: 'keyw', 'plug',
// 'vpak', 'upck', 'dvar' and 'dvty'.
//
// They sit with database access rather than beside the registry in shared/base because an unknown id
// is logged, and logging is above the foundation. AFileTypes is a namespace, so they join it here.
//
// None throws; each reads only its arguments, so any thread may call them. An id a function does not
// know gives a warning "Unknown file typeId: <id as unsigned decimal>" in the default category, and 0,
// 99 or "" respectively.

#include <cstdint>

namespace AFileTypes {

// Device architecture bits, the third argument of GetDisplayShortName.
constexpr int32_t kDeviceArchNative = 1;
constexpr int32_t kDeviceArchVexa = 2;
constexpr int32_t kDeviceArchAuV2 = 4;
constexpr int32_t kDeviceArchVst2 = 8;
constexpr int32_t kDeviceArchVst3 = 16;
constexpr int32_t kDeviceArchAuV3 = 32;

// One bit or none: 0x0200 folders, 0x0100 device folders, 0x0020 device presets, 0x8000 plug-ins, ...
uint32_t GetCategoryFlags(uint32_t typeId);

int32_t GetSortingWeight(uint32_t typeId);
int32_t GetSortingWeightForDrumsLabel(uint32_t typeId, uint32_t subtype);
int32_t GetSortingWeightForVexaLabel(uint32_t typeId, uint32_t subtype);

// A static NUL-terminated text; refined by the subtype for clips, sets and Vexa devices, and by the
// device architecture for plug-ins.
const char *GetDisplayShortName(uint32_t typeId, uint32_t subtype, int32_t deviceArchitecture);

} // namespace AFileTypes
