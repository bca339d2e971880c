#pragma once
// The host's colour sets: the 16 colours of the oldest documents, the 48-colour palette that replaced
// them, and the colour ids under which later documents store palette colours.

#include <array>
#include <cstdint>

namespace NDocumentVersions {

// Colours as 0xAARRGGBB.
extern const std::array<std::uint32_t, 16> kOldColorSet;
extern const std::array<std::uint32_t, 48> kPaletteColors;
// 140 to 199, then 278 to 287.
extern const std::array<std::int32_t, 70> kColorIds;

// The palette index of the colour nearest to the old colour (squared distance of the un-premultiplied
// components, the lowest index on a tie). An index outside the old set is given back unchanged.
std::int32_t SNearestPaletteColor(std::int32_t oldIndex);

// The index of the colour id in kColorIds, -1 when it is none.
std::int32_t SColorIdIndex(std::int32_t colorId);

} // namespace NDocumentVersions
