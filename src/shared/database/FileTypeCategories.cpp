/*
 * Answers which category, sort weight and short name belong to a file-type id, from a constant
 * table that FileTypes.def fills at compile time. Ids whose answer depends on a subtype or a
 * device architecture are handled in switches first; the rest fall back to a linear search of the
 * table. An id without a row is logged and gets a neutral answer instead of an error.
 */
#include "shared/database/FileTypeCategories.h"

#include "diagnostics/log_line.h"
#include "shared/base/AFileTypes.h"

namespace AFileTypes {
namespace {

constexpr uint32_t Id(const char (&code)[5]) { return MakeTypeId(code); }

constexpr int32_t kUnknownWeight = 99;

void LogUnknownTypeId(uint32_t typeId) {
    zorvant::logging::openLine(zorvant::logging::kWarn, zorvant::logging::defaultCategory())
        << "Unknown file typeId: " << typeId;
}

// A type id's row of the file-type table.
struct TTypeIdRow {
    uint32_t mTypeId;
    int32_t mWeight;
    // -1: not known as a category, logged like an id in no row.
    int32_t mCategoryFlags;
    const char *mDisplayShortName;
};

constexpr TTypeIdRow kTypeIdRows[] = {
#define ZRV_FILE_TYPE(type, id, description, shortName, extensions, macTypeCode, weight, category, displayName)        \
    {Id(id), weight, category, displayName},
#define ZRV_TYPE_ID(id, weight, category, displayName) {Id(id), weight, category, displayName},
#include "shared/base/FileTypes.def"
};

// The first row with the id wins, so an id listed twice keeps the values of its earlier row.
const TTypeIdRow *FindRow(uint32_t typeId) {
    for (const TTypeIdRow &row : kTypeIdRows)
        if (row.mTypeId == typeId)
            return &row;
    return nullptr;
}

// The weight by which the browser orders kinds of items, or -1 for an id it does not know.
int32_t DefaultWeight(uint32_t typeId) {
    const TTypeIdRow *row = FindRow(typeId);
    return row ? row->mWeight : -1;
}

// A negative weight counts as unknown, whether it stands for a missing row or is in the row
// itself: -1 becomes 99 with a warning, while 0 passes unchanged.
int32_t WeightOrWarn(int32_t weight, uint32_t typeId) {
    if (weight >= 0)
        return weight;
    LogUnknownTypeId(typeId);
    return kUnknownWeight;
}

} // namespace

uint32_t GetCategoryFlags(uint32_t typeId) {
    const TTypeIdRow *row = FindRow(typeId);
    // 'dvar' and 'dvty' too: no file is ever stored with them.
    if (!row || row->mCategoryFlags < 0) {
        LogUnknownTypeId(typeId);
        return 0;
    }
    // The test for a negative value has to come before this cast, which would turn -1 into
    // 0xFFFFFFFF, with every category bit set.
    return static_cast<uint32_t>(row->mCategoryFlags);
}

int32_t GetSortingWeight(uint32_t typeId) { return WeightOrWarn(DefaultWeight(typeId), typeId); }

// The ids named in the switch have fixed weights here and bypass the table. An 'xgr-' with subtype
// 'drdp' gets 7 and so comes before other 'xgr-' items, which get 11.
int32_t GetSortingWeightForDrumsLabel(uint32_t typeId, uint32_t subtype) {
    switch (typeId) {
    case Id("xvp-"):
        return 11;
    case Id("plug"):
        return 14;
    case Id("xgr-"):
        return subtype == Id("drdp") ? 7 : 11;
    case Id("dfld"):
        return subtype == Id("drdp") ? 6 : 8;
    default:
        return WeightOrWarn(DefaultWeight(typeId), typeId);
    }
}

int32_t GetSortingWeightForVexaLabel(uint32_t typeId, uint32_t subtype) {
    switch (typeId) {
    case Id("xvp-"):
        return 7;
    case Id("plug"):
        return 14;
    case Id("dfld"):
        return subtype == Id("vxSD") ? 7 : 8;
    default:
        return WeightOrWarn(DefaultWeight(typeId), typeId);
    }
}

const char *GetDisplayShortName(uint32_t typeId, uint32_t subtype, int32_t deviceArchitecture) {
    switch (typeId) {
    case Id("xos-"):
        if (subtype == Id("xosB"))
            return "Backup Oxil Set";
        break;
    case Id("xoc-"):
        if (subtype == Id("xocA"))
            return "Audio Clip";
        if (subtype == Id("xocM"))
            return "MIDI Clip";
        break;
    case Id("xvp-"):
        if (subtype == Id("vxMG"))
            return "Vexa MIDI Generator";
        if (subtype == Id("vxMT"))
            return "Vexa MIDI Transformation";
        break;
    case Id("plug"):
        // The whole value is compared, not single bits: 8 gives "VST", but 3 (native and Vexa
        // together) matches no case and ends at the table's name for 'plug'.
        switch (deviceArchitecture) {
        case kDeviceArchNative:
            return "Device";
        case kDeviceArchVexa:
            return "Vexa Device";
        case kDeviceArchAuV2:
            return "AUv2";
        case kDeviceArchVst2:
            return "VST";
        case kDeviceArchVst3:
            return "VST3";
        case kDeviceArchAuV3:
            return "AUv3";
        default:
            break;
        }
        break;
    default:
        break;
    }
    const TTypeIdRow *row = FindRow(typeId);
    if (!row) {
        LogUnknownTypeId(typeId);
        return "";
    }
    return row->mDisplayShortName;
}

} // namespace AFileTypes
