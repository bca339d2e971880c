/*
 * Maps colour indices of the oldest documents to the palette that replaced them, and colour ids to
 * their positions. SNearestPaletteColor unpacks both colours with ComponentsOf and scans the whole
 * palette for the smallest squared distance; SColorIdIndex is a linear search in kColorIds. The
 * tables are constant-initialised and never written, so both lookups keep no state and may run in
 * any order.
 */
#include "document/versions/PaletteColors.h"

#include <algorithm>

namespace NDocumentVersions {
namespace {

constexpr std::uint32_t Opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }

struct TComponents {
    std::int32_t mRed;
    std::int32_t mGreen;
    std::int32_t mBlue;
};

// The stored components, un-premultiplied by the alpha.
TComponents ComponentsOf(std::uint32_t color) {
    const auto alpha = static_cast<std::int32_t>(color >> 24);
    const auto component = [color, alpha](int shift) {
        const auto stored = static_cast<std::int32_t>((color >> shift) & 0xFFu);
        // Without colour there is nothing to recover at alpha 0, and the division below would be
        // by zero.
        if (alpha == 0)
            return 0;
        if (alpha == 255)
            return stored;
        // Adding half the alpha rounds to the nearest integer: 64 stored at alpha 128 gives (16320
        // + 64) / 128 = 128.
        return (stored * 255 + alpha / 2) / alpha;
    };
    return {component(16), component(8), component(0)};
}

constexpr std::array<std::int32_t, 70> MakeColorIds() {
    std::array<std::int32_t, 70> ids{};
    for (std::int32_t i = 0; i < 60; ++i)
        ids[static_cast<std::size_t>(i)] = 140 + i;
    // The ids jump from 199 at index 59 to 278 at index 60, so index and id differ by 138 less
    // than 278 would suggest only through this second run; id 280 sits at index 62.
    for (std::int32_t i = 60; i < 70; ++i)
        ids[static_cast<std::size_t>(i)] = 278 + (i - 60);
    return ids;
}

} // namespace

const std::array<std::uint32_t, 16> kOldColorSet{
    Opaque(0x8B7936), Opaque(0x999565), Opaque(0xB8CE93), Opaque(0xAFB95B), Opaque(0x52BA46), Opaque(0x81D24C),
    Opaque(0x6BAACE), Opaque(0x4881AA), Opaque(0x954EB2), Opaque(0xFF5F80), Opaque(0xDC4848), Opaque(0xD66B18),
    Opaque(0xE0AA2A), Opaque(0xFFEC75), Opaque(0xE7E6E6), Opaque(0xA0A0A0)};

const std::array<std::uint32_t, 48> kPaletteColors{
    Opaque(0xB84634), Opaque(0xBD6100), Opaque(0xB08B00), Opaque(0x7B8C15), Opaque(0x499527), Opaque(0x009284),
    Opaque(0x007ABD), Opaque(0x254898), Opaque(0x624BAD), Opaque(0xA34BAD), Opaque(0xB73D69), Opaque(0x835A1B),
    Opaque(0xED4325), Opaque(0xF66C03), Opaque(0xDBC300), Opaque(0xA6BE00), Opaque(0x3DC300), Opaque(0x00BFAF),
    Opaque(0x10A4EE), Opaque(0x4571D5), Opaque(0x886CE4), Opaque(0xD86CE4), Opaque(0xF14080), Opaque(0xA18152),
    Opaque(0xFFA374), Opaque(0xFFA529), Opaque(0xFFF034), Opaque(0xBFFB00), Opaque(0x87FF67), Opaque(0x5CFFE8),
    Opaque(0x8BC5FF), Opaque(0x92A7FF), Opaque(0xB88DFF), Opaque(0xFF90F2), Opaque(0xFF94A6), Opaque(0xCAB488),
    Opaque(0xC68B7C), Opaque(0xBE9D63), Opaque(0xBFBA69), Opaque(0xBAD074), Opaque(0x89B47D), Opaque(0x88C2BA),
    Opaque(0x85A5C2), Opaque(0xB9C1E3), Opaque(0xCDBBE4), Opaque(0xFFFFFF), Opaque(0x7B7B7B), Opaque(0x141414)};

const std::array<std::int32_t, 70> kColorIds = MakeColorIds();

std::int32_t SNearestPaletteColor(std::int32_t oldIndex) {
    // The sign is tested before the cast, since a negative index would become a huge unsigned one.
    if (oldIndex < 0 || static_cast<std::size_t>(oldIndex) >= kOldColorSet.size())
        return oldIndex;
    const TComponents old = ComponentsOf(kOldColorSet[static_cast<std::size_t>(oldIndex)]);
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first candidate is
    // accepted at once.
    std::int32_t best = 1073741823;
    std::int32_t result = 0;
    for (std::size_t k = 0; k < kPaletteColors.size(); ++k) {
        const TComponents candidate = ComponentsOf(kPaletteColors[k]);
        const std::int32_t db = old.mBlue - candidate.mBlue;
        const std::int32_t dg = old.mGreen - candidate.mGreen;
        const std::int32_t dr = old.mRed - candidate.mRed;
        const std::int32_t distance = db * db + dg * dg + dr * dr;
        // The strict comparison keeps the lowest index on a tie. Old index 14 (231, 230, 230) ends
        // at 45, white, with 625 + 625 + 576 = 1826.
        if (distance < best) {
            best = distance;
            result = static_cast<std::int32_t>(k);
        }
    }
    return result;
}

std::int32_t SColorIdIndex(std::int32_t colorId) {
    const auto found = std::find(kColorIds.begin(), kColorIds.end(), colorId);
    return found == kColorIds.end() ? -1 : static_cast<std::int32_t>(found - kColorIds.begin());
}

} // namespace NDocumentVersions
