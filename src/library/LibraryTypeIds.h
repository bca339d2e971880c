#pragma once
// Four-character type ids that the library's own records and entries use.

#include "shared/base/AFileTypes.h"

#include <cstdint>

inline constexpr std::uint32_t KNoFileTypeId = AFileTypes::MakeTypeId("----");
inline constexpr std::uint32_t KFolderTypeId = AFileTypes::MakeTypeId("fldr");
inline constexpr std::uint32_t KKeywordTypeId = AFileTypes::MakeTypeId("keyw");
inline constexpr std::uint32_t KPluginTypeId = AFileTypes::MakeTypeId("plug");
