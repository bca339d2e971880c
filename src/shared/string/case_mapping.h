#pragma once
// Unicode 12.1 simple case mapping and the natural ("logical") order of texts.
//
// The case maps are total over all 32-bit values (anything without a mapping, including values
// above U+10FFFF, maps to itself) and map one code point to one, so no mapping changes the length
// of a text. They are the simple mappings of UnicodeData.txt 12.1 less a fixed set of pairs the
// system never mapped (Cherokee, Roman numerals, U+0130, the Kelvin, Ohm and Angstrom signs,
// the titlecase digraphs for upper case, ...), plus U+00DF -> U+1E9E for upper case.
//
// compare_logical orders texts the way file lists are shown: runs of ASCII digits compare by
// their value, everything else by the lower-cased code point. It stands in for StrCmpLogicalW and
// is the SQL collation "cmp_logical" of the library database, so the order, including how
// ill-formed text is read, must stay exactly as it is.

#include <cstdint>
#include <string>
#include <string_view>

namespace zorvant::string {

char32_t to_lower(char32_t codePoint);
char32_t to_upper(char32_t codePoint);

// to_lower of one code point, for transform algorithms.
struct ToLower {
    char32_t operator()(char32_t codePoint) const { return to_lower(codePoint); }
};

// Lower-cases in place; the argument's storage becomes the result.
std::u32string to_lower(std::u32string text);
// UTF-16 and UTF-8 forms go through UTF-32 with the replacing conversions, so ill-formed input
// comes out as U+FFFD.
std::u16string to_lower(const std::u16string &text);
std::string to_lower_utf8(const std::string &text);

// -1, 0 or 1. The views need not be terminated; zero units compare like any other code point.
int32_t compare_logical(std::string_view first, std::string_view second);       // UTF-8
int32_t compare_logical(std::u16string_view first, std::u16string_view second); // UTF-16

struct CompareLogical {
    int32_t operator()(std::string_view first, std::string_view second) const { return compare_logical(first, second); }
    int32_t operator()(std::u16string_view first, std::u16string_view second) const {
        return compare_logical(first, second);
    }
};

// The SQL collation "cmp_logical" in the form SQLite calls it: compare_logical of the two UTF-8
// texts. The user-data pointer is not used.
int compare_logical_collation(void *userData, int firstLength, const void *first, int secondLength, const void *second);

} // namespace zorvant::string
