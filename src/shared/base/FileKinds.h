#pragma once
// The sets of file kinds: 128-bit sets over the file types of the registry (bit n stands for file type
// n), made from each other. Nothing in the scanner reads them; they are the host's sets, carried for
// the library's folder walks (kLibraryIndexedKinds: the kinds the library indexes).
//
// Compile-time constants rather than start-up globals, so no reader can see one before it is made.

#include "shared/base/AFileTypes.h"

#include <cstdint>
#include <span>

using AFileTypes::TFileTypeMask;

inline constexpr TFileTypeMask kVideoKinds{0x2906e00000000000, 0};

inline constexpr TFileTypeMask kKindsBase{0x1041001f18000008, 0};
inline constexpr TFileTypeMask kKindsBaseAndVideo = kKindsBase | kVideoKinds;
inline constexpr TFileTypeMask kSampleKinds = kKindsBaseAndVideo | TFileTypeMask{0x16, 0x20};
inline constexpr TFileTypeMask kSampleAndMidiKinds = kSampleKinds | TFileTypeMask{0x20, 0};
inline constexpr TFileTypeMask kMediaKinds = kSampleKinds | TFileTypeMask{0x8000000000000, 0};
inline constexpr TFileTypeMask kKindsSet6{0x3800, 0};
inline constexpr TFileTypeMask kKindsSet7{0x4030000, 0x10};
inline constexpr TFileTypeMask kKindsSet8 = kSampleKinds | TFileTypeMask{0x4020, 0};
inline constexpr TFileTypeMask kKindsSet9 = kKindsBase | TFileTypeMask{0x2802e00000000016, 0x20};
inline constexpr TFileTypeMask kKindsSet10 = kKindsSet9;
inline constexpr TFileTypeMask kLibraryIndexedKinds{0x994fff9f8f43fdfe, 0x58};
inline constexpr TFileTypeMask kKindsSet12 = kKindsSet10 | TFileTypeMask{0x8000000030000, 0x200};
inline constexpr TFileTypeMask kKindsSet13 = kKindsSet6 | TFileTypeMask{0x80001f808403c020, 0x50};
inline constexpr TFileTypeMask kKindsSet14 = kKindsSet13 | kSampleKinds | TFileTypeMask{0x8000000000000, 0};
inline constexpr TFileTypeMask kKindsSet15{0x708030006, 0};
inline constexpr TFileTypeMask kKindsSet16 = kSampleKinds;

// Category names with their sets; nothing in this system reads the table.
struct TFileKindCategory {
    const char *mName; // empty for the unnamed rows
    TFileTypeMask mKinds;
};
std::span<const TFileKindCategory> SFileKindCategories();
