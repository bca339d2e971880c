/*
 * Decides from two adjacent code points alone whether a word boundary lies between them.
 * is_word_boundary maps each side to its Word_Break class through wordBreak, which uses a direct
 * table for ASCII and a binary search over ranges for the rest, and then walks an ordered list of
 * rules ending in "boundary". The small predicates expose single classes through the same lookup,
 * except a few that compare the code point directly. Nothing is remembered between calls.
 */
#include "shared/string/word_segmentation.h"

#include "shared/string/unicode_data.h"

#include <algorithm>

namespace zorvant::string {
namespace {

using unicode_data::WordBreak;

constexpr char32_t kZeroWidthJoiner = 0x200D;

// Needs the ranges sorted by `first` and free of overlap, since only one candidate range is
// examined.
WordBreak wordBreak(char32_t c) {
    if (c < 0x80) {
        return unicode_data::ascii_word_break()[c];
    }
    const auto ranges = unicode_data::word_break_ranges();
    // Finds the first range that starts after c, so the one before it is the only range that can
    // contain c.
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                                     [](char32_t v, const unicode_data::WordBreakRange &r) { return v < r.first; });
    // The begin test guards the it - 1 that follows. A c beyond that range's `last` lies in a gap
    // between ranges and has no class of its own.
    if (it == ranges.begin() || c > (it - 1)->last) {
        return WordBreak::kOther;
    }
    return (it - 1)->value;
}

bool isAHLetter(WordBreak w) { return w == WordBreak::kALetter || w == WordBreak::kHebrewLetter; }

} // namespace

bool is_cr(char32_t codePoint) { return codePoint == 0x0D; }
bool is_lf(char32_t codePoint) { return codePoint == 0x0A; }
bool is_newline(char32_t codePoint) { return wordBreak(codePoint) == WordBreak::kNewline; }
bool is_wseg_space(char32_t codePoint) { return wordBreak(codePoint) == WordBreak::kWSegSpace; }
bool is_extend(char32_t codePoint) { return wordBreak(codePoint) == WordBreak::kExtend; }
bool is_format(char32_t codePoint) { return wordBreak(codePoint) == WordBreak::kFormat; }
bool is_aletter(char32_t codePoint) { return wordBreak(codePoint) == WordBreak::kALetter; }
bool is_hebrew_letter(char32_t codePoint) { return wordBreak(codePoint) == WordBreak::kHebrewLetter; }
bool is_ahletter(char32_t codePoint) { return isAHLetter(wordBreak(codePoint)); }
bool is_single_quote(char32_t codePoint) { return codePoint == 0x27; }
bool is_numeric(char32_t codePoint) { return wordBreak(codePoint) == WordBreak::kNumeric; }
bool is_katakana(char32_t codePoint) { return wordBreak(codePoint) == WordBreak::kKatakana; }
bool is_extend_num_let(char32_t codePoint) { return wordBreak(codePoint) == WordBreak::kExtendNumLet; }
bool is_regional_indicator(char32_t codePoint) { return codePoint >= 0x1F1E6 && codePoint <= 0x1F1FF; }

// Same search as in wordBreak, but over a separate table: this property is independent of the
// Word_Break class, so a code point can have both.
bool is_extended_pictographic(char32_t codePoint) {
    const auto ranges = unicode_data::extended_pictographic_ranges();
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), codePoint,
                                     [](char32_t v, const unicode_data::CodePointRange &r) { return v < r.first; });
    return it != ranges.begin() && codePoint <= (it - 1)->last;
}

bool is_word_boundary(char32_t before, char32_t after) {
    // Each property is looked up once; the rules below are tried in order and the first that
    // applies decides.
    const WordBreak a = wordBreak(before);
    const WordBreak b = wordBreak(after);

    // CR must be handled before the general line-break rules, which would otherwise split CR LF.
    if (a == WordBreak::kCR) {
        return b != WordBreak::kLF; // WB3, WB3a
    }
    // Has to stand before the Extend/Format/ZWJ rule: a combining mark right after a line feed
    // still gets a boundary.
    if (a == WordBreak::kNewline || a == WordBreak::kLF) {
        return true; // WB3a
    }
    if (b == WordBreak::kNewline || b == WordBreak::kCR || b == WordBreak::kLF) {
        return true; // WB3b
    }
    // Looks at the code point itself on the left and searches the second table only when that is
    // the joiner, which keeps the extra lookup rare.
    if (before == kZeroWidthJoiner && is_extended_pictographic(after)) {
        return false; // WB3c
    }
    if (a == WordBreak::kWSegSpace && b == WordBreak::kWSegSpace) {
        return false; // WB3d
    }
    // The mark sticks to what precedes it, but its own class is then the left side of the next
    // pair. For e, U+0301, t there is no boundary before U+0301 and there is one before t.
    if (b == WordBreak::kZWJ || b == WordBreak::kExtend || b == WordBreak::kFormat) {
        return false; // WB4, for the character after the gap only
    }
    if (isAHLetter(a) && isAHLetter(b)) {
        return false; // WB5
    }
    if (a == WordBreak::kHebrewLetter && b == WordBreak::kSingleQuote) {
        return false; // WB7a
    }
    if (a == WordBreak::kNumeric && b == WordBreak::kNumeric) {
        return false; // WB8
    }
    if (a == WordBreak::kKatakana && b == WordBreak::kKatakana) {
        return false; // WB13
    }
    // Includes ExtendNumLet on both sides, so a run of underscores stays whole and the mirrored
    // rule below need not repeat that case.
    if (b == WordBreak::kExtendNumLet &&
        (isAHLetter(a) || a == WordBreak::kNumeric || a == WordBreak::kKatakana || a == WordBreak::kExtendNumLet)) {
        return false; // WB13a
    }
    if (a == WordBreak::kExtendNumLet && (isAHLetter(b) || b == WordBreak::kNumeric || b == WordBreak::kKatakana)) {
        return false; // WB13b
    }
    // Pairs are not counted, so four indicators in a row have no boundary anywhere among them.
    if (a == WordBreak::kRegionalIndicator && b == WordBreak::kRegionalIndicator) {
        return false; // WB15, WB16 for the pair
    }
    // Also reached by a letter next to a digit: "a1" is split, while "a_1" holds together through
    // the two ExtendNumLet rules.
    return true; // WB999
}

} // namespace zorvant::string
