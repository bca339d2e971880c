/*
 * Estimates the screen width of a short UTF-8 text by giving each code point one or two columns.
 * SIsWiderThanTwoColumns settles long texts by their byte count and walks the others with
 * SDecodeUtf8CodePoint. Each decoded code point goes to SSelectByCharacterClass, which looks it up
 * in the range tables and hands back the width the caller stored for that class. Nothing is kept
 * between calls.
 */
#include "shared/database/TextDisplayWidth.h"

namespace {

struct TRange {
    char32_t mFirst;
    char32_t mLast;
};

// Both ends of a range belong to it, so 0x303F still matches {0x3000, 0x303F} and 0x3040 does not.
template <size_t N> bool InAny(const TRange (&ranges)[N], char32_t c) {
    for (const TRange &range : ranges)
        if (c >= range.mFirst && c <= range.mLast)
            return true;
    return false;
}

// Tested in this order: a code point in two tables belongs to the first.
constexpr TRange kWideIdeographs[] = {{0x2E80, 0x2FDF},   {0x3000, 0x303F},   {0x31C0, 0x31EF},  {0x3200, 0x4DBF},
                                      {0x4E00, 0x9FFF},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},  {0x1F200, 0x1F2FF},
                                      {0x20000, 0x2A6DF}, {0x2A700, 0x2EBEF}, {0x2F800, 0x2FA1F}};
constexpr TRange kHangulJamo[] = {{0x1100, 0x11FF}, {0x3130, 0x318F}, {0xA960, 0xA97F}, {0xD7B0, 0xD7FF}};
constexpr TRange kHangulSyllables[] = {{0xAC00, 0xD7AF}};
constexpr TRange kKana[] = {{0x3040, 0x30FF}, {0x31F0, 0x31FF}, {0x1B000, 0x1B12F}, {0x1B130, 0x1B16F}};
constexpr TRange kSymbolsAndEmoji[] = {
    {0x2600, 0x27BF}, {0x1F300, 0x1F64F}, {0x1F650, 0x1F67F}, {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}};

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

int32_t SSelectByCharacterClass(const TCharacterClassValues &values, char32_t codePoint) {
    // The lowest table entry is 0x1100, so no table can match here and Latin text skips the
    // searches.
    if (codePoint <= 0x10FF)
        return values.mOther;
    if (InAny(kWideIdeographs, codePoint))
        return values.mWideIdeographs;
    if (InAny(kHangulJamo, codePoint))
        return values.mHangulJamo;
    if (InAny(kHangulSyllables, codePoint))
        return values.mHangulSyllables;
    if (InAny(kKana, codePoint))
        return values.mKana;
    if (InAny(kSymbolsAndEmoji, codePoint))
        return values.mSymbolsAndEmoji;
    return values.mOther;
}

std::pair<const char *, char32_t> SDecodeUtf8CodePoint(const char *position, const char *end) {
    if (position >= end)
        return {end, kReplacement};
    const auto *p = reinterpret_cast<const unsigned char *>(position);
    // Bytes after the lead. The check above keeps this subtraction from wrapping below zero.
    const size_t left = static_cast<size_t>(end - position) - 1;
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return {position + 1, lead};
    // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, and the next position is two bytes on.
    if ((lead & 0xE0) == 0xC0 && left >= 1)
        return {position + 2, (char32_t(lead & 0x1F) << 6) | (p[1] & 0x3F)};
    if ((lead & 0xF0) == 0xE0 && left >= 2)
        return {position + 3, (char32_t(lead & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F)};
    if ((lead & 0xF8) == 0xF0 && left >= 3)
        return {position + 4, (char32_t(lead & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
                                  (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F)};
    return {end, kReplacement};
}

bool SIsWiderThanTwoColumns(const std::string &text) {
    // Every code point takes at least one column and at most four bytes, so nine bytes always hold
    // three columns or more.
    if (text.size() > 8)
        return true;
    static constexpr int32_t kNarrow = 1;
    static constexpr int32_t kWide = 2;
    const TCharacterClassValues widths{kNarrow, kWide, kNarrow, kWide, kNarrow, kWide};
    int32_t columns = 0;
    const char *position = text.data();
    const char *const end = position + text.size();
    // Each decode moves at least one byte forward or jumps to the end, so the loop finishes. One
    // ideograph gives 2 columns and false; an ideograph and a Latin letter give 3 and true.
    while (position < end) {
        const auto [next, codePoint] = SDecodeUtf8CodePoint(position, end);
        columns += SSelectByCharacterClass(widths, codePoint);
        position = next;
    }
    return columns > 2;
}
