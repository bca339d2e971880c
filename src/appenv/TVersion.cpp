/*
 * Parses a version text once, in the constructor, into numbers, a pre-release kind and trailing
 * text; the comparison then works on these fields and not on the original text. Unset numbers are
 * the smallest 32-bit value, so an invalid version sorts before every valid one.
 */
#include "appenv/TVersion.h"

#include <charconv>
#include <regex>
#include <tuple>

namespace {

// False when the digits do not fit a signed 32-bit value.
bool toInt32(const std::string &digits, std::int32_t &value) {
    // Reaching the end is required, so a partly read text fails. Empty digits fail too, which is
    // why the caller tests optional groups before converting them.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size();
}

} // namespace

TVersion::EPreReleaseKind TVersion::SPreReleaseKindOf(char16_t letter) {
    switch (letter) {
    case 0:
        return kRelease;
    case u'a':
        return kPreReleaseA;
    case u'b':
        return kPreReleaseB;
    case u'd':
        return kPreReleaseD;
    default:
        return kNone;
    }
}

TVersion::TVersion(const char *text) : mText(text ? text : "") {
    // The whole text must match. 11.3b5 gives major 11, minor 3, patch 0, letter b and number 5;
    // the absent patch counts as 0, so 12.0 and 12.0.0 compare equal.
    static const std::regex kPattern(R"((\d+)\.(\d+)(?:\.(\d+))?(?:([dab])(\d+))?(?: (.*))?)", std::regex::ECMAScript);
    std::smatch match;
    if (!std::regex_match(mText, match, kPattern))
        return;

    std::int32_t major = 0, minor = 0, patch = 0, preReleaseNumber = 0;
    const bool hasLetter = match[4].length() > 0;
    const bool fits = toInt32(match[1].str(), major) && toInt32(match[2].str(), minor) &&
                      (match[3].length() == 0 || toInt32(match[3].str(), patch)) &&
                      (!hasLetter || toInt32(match[5].str(), preReleaseNumber));
    // A number that is too large resets everything, the text included. The match points into
    // mText, so it must not be read after this assignment.
    if (!fits) {
        *this = TVersion();
        return;
    }
    mIsValid = true;
    mMajor = major;
    mMinor = minor;
    mPatch = patch;
    mPreReleaseNumber = preReleaseNumber;
    mTrailingText = match[6].str();
    mPreReleaseKind = SPreReleaseKindOf(hasLetter ? static_cast<char16_t>(match[4].str()[0]) : 0);
}

bool operator<(const TVersion &a, const TVersion &b) {
    // The pre-release number decides before the letter: 12.0b2 comes before 12.0d3.
    const auto key = [](const TVersion &v) { return std::tie(v.mMajor, v.mMinor, v.mPatch); };
    if (key(a) != key(b))
        return key(a) < key(b);
    const bool aRelease = a.mPreReleaseKind == TVersion::kRelease;
    const bool bRelease = b.mPreReleaseKind == TVersion::kRelease;
    // With equal numbers, a pre-release comes before its release: 12.0b2 is less than 12.0.
    if (aRelease != bRelease)
        return !aRelease;
    if (a.mPreReleaseNumber != b.mPreReleaseNumber)
        return a.mPreReleaseNumber < b.mPreReleaseNumber;
    if (a.mPreReleaseKind != b.mPreReleaseKind)
        return a.mPreReleaseKind < b.mPreReleaseKind;
    return a.mTrailingText < b.mTrailingText;
}
