#include "shared/base/FileKinds.h"

namespace {

constexpr TFileTypeMask Kinds(std::initializer_list<AFileTypes::TFileType> types) {
    TFileTypeMask mask;
    for (const AFileTypes::TFileType type : types) {
        if (type < 64)
            mask.mLow |= uint64_t(1) << type;
        else
            mask.mHigh |= uint64_t(1) << (type - 64);
    }
    return mask;
}

// The rows without a set of their own are filled from the registry's types of that kind.
constexpr TFileKindCategory kCategories[] = {
    {"All", TFileTypeMask::All()},
    {"Sample", kSampleKinds},
    {"Sample/Midi", kSampleAndMidiKinds},
    {"Midi", Kinds({5})},
    {"Media", kMediaKinds},
    {"Graphic", Kinds({6, 7, 8, 50, 56})},
    {"", kKindsSet6},
    {"Vst", Kinds({24, 25, 68})},
    {"Video", kVideoKinds},
    {"Vexa Device", Kinds({51})},
    {"UiFramework Debug Dumps", Kinds({55})},
};

} // namespace

std::span<const TFileKindCategory> SFileKindCategories() { return kCategories; }
