#pragma once
// Where TString meets other text forms and numbers. The TString members themselves are declared in
// TString.h and defined in StringConversions.cpp; the free functions of the same concern are here.
// Numbers are written and read in the "C" locale ('.' as decimal separator, no grouping), whatever
// locale the process has set, so that texts the system writes never depend on the user's settings.

#include "shared/base/TString.h"

#include <cstdint>
#include <string>

// The decimal exponent that decides how many decimals FromDouble writes: the ceiling of log10|x| for
// |x| of 1 and more, its floor below 1, and 1 for 0 (or a value that does not compare with 0).
std::int32_t SDecimalExponent(double value) noexcept;

// UTF-16 from UTF-8, strictly: unlike the never-failing converters, ill-formed input throws
// std::system_error with the text "boost::filesystem::path codecvt to wstring".
std::u16string SUtf8ToWide(const std::string &text);

// The decimal text of an unsigned 64-bit value.
TString SUInt64ToTString(std::uint64_t value);
