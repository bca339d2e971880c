#pragma once
// Word boundaries between two adjacent code points, after the word-boundary rules of Unicode
// Standard Annex #29 as far as a pair of code points can decide them, with the Word_Break and
// Extended_Pictographic properties of Unicode 12.1. The full-text tokenizer of the library asks
// is_word_boundary at every position of a text; the test keeps no state.
//
// Deliberately not applied, as the tokenizer's index depends on it: WB9/WB10 (a letter and a
// digit always have a boundary between them), the rules that need more than two code points
// (WB6, WB7, WB7b, WB7c, WB11, WB12), the part of WB4 that makes a character followed by
// Extend/Format/ZWJ count as that character, and the pairing of regional indicators by count.

#include <cstdint>

namespace zorvant::string {

// Property predicates; all answer false above U+10FFFF.
bool is_cr(char32_t codePoint);
bool is_lf(char32_t codePoint);
bool is_newline(char32_t codePoint); // Word_Break=Newline: U+000B, U+000C, U+0085, U+2028, U+2029
bool is_wseg_space(char32_t codePoint);
bool is_extend(char32_t codePoint);
bool is_format(char32_t codePoint);
bool is_aletter(char32_t codePoint);
bool is_hebrew_letter(char32_t codePoint);
bool is_ahletter(char32_t codePoint); // ALetter or Hebrew_Letter
bool is_single_quote(char32_t codePoint);
bool is_numeric(char32_t codePoint);
bool is_katakana(char32_t codePoint);
bool is_extend_num_let(char32_t codePoint);
bool is_regional_indicator(char32_t codePoint);
bool is_extended_pictographic(char32_t codePoint);

// True when a word boundary lies between `before` and `after`. The tokenizer passes 0 as `after`
// at the end of a text, which always gives a boundary.
bool is_word_boundary(char32_t before, char32_t after);

} // namespace zorvant::string
