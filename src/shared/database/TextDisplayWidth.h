#pragma once
// How many columns a short text takes on screen. The browser queries of the library search a text of
// at most two columns (one CJK ideograph, two Latin letters) differently from a longer one, so only
// that one question is answered here, with a coarse table of display-width classes.

#include <cstdint>
#include <string>
#include <utility>

// References to six caller-owned values, one per display-width class of a code point.
struct TCharacterClassValues {
    const int32_t &mOther;
    const int32_t &mWideIdeographs;  // CJK ideographs and symbols: 2 columns
    const int32_t &mHangulJamo;      // 1 column
    const int32_t &mHangulSyllables; // 2 columns
    const int32_t &mKana;            // 1 column
    const int32_t &mSymbolsAndEmoji; // symbols and pictographs: 2 columns
};

// The value of the class the code point belongs to; code points up to U+10FF are all "other".
int32_t SSelectByCharacterClass(const TCharacterClassValues &values, char32_t codePoint);

// The next position and the code point that starts at `position` (which must be before `end`).
// Decoded as the library's natural-order collation reads UTF-8: continuation bytes are not checked
// (only their low six bits count), overlong forms and surrogates pass, and a sequence the end cuts
// short or a byte that cannot lead one reads as U+FFFD that consumes the rest of the text.
std::pair<const char *, char32_t> SDecodeUtf8CodePoint(const char *position, const char *end);

// True when the UTF-8 text takes more than two columns. A text of more than 8 bytes is taken as wider
// without decoding it; the empty text is not.
bool SIsWiderThanTwoColumns(const std::string &text);
