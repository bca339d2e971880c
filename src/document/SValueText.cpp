/*
 * Writes base values as text through TString's conversions, with quotes around strings and class
 * names and parentheses around coordinates.
 */
#include "document/SValueText.h"

#include "shared/base/SFormat.h"

namespace {

TString Quoted(const TString &text) { return TString("\"") + text + "\""; }

TString Coordinates(std::initializer_list<int> coordinates) {
    TString text("(");
    // Empty for the first value only, so {3, 5} becomes (3, 5) with no leading comma.
    const char *separator = "";
    for (const int coordinate : coordinates) {
        text += separator;
        text.AppendInt(coordinate);
        separator = ", ";
    }
    text += ")";
    return text;
}

} // namespace

TString SValueText(bool value) { return TString(value ? "true" : "false"); }

TString SValueText(int value) { return TString::FromInt(value); }

TString SValueText(float value) { return TString::FromFloatG(value); }

// The length 1 is needed because a single unit has no terminator after it.
TString SValueText(char16_t value) { return SFormat(TFormatter("'$1'").Arg(TString(&value, 1))); }

TString SValueText(const TString &value) { return Quoted(value); }

TString SValueText(const TBasicPoint<int> &value) { return Coordinates({value.mX, value.mY}); }

TString SValueText(const TBasicRect<int> &value) {
    // Top 1, left 2, bottom 3 and right 4 give (1, 2, 3, 4).
    return Coordinates({value.mTop, value.mLeft, value.mBottom, value.mRight});
}

TString SValueText(double value) { return TString::FromDoubleG(value); }

TString SValueText(long long value) { return TString::FromInt64(value); }

TString SValueText(const TClassId &value) { return Quoted(value.Name()); }
