#include "document/versions/SceneNameSettings.h"

#include <algorithm>
#include <bit>

namespace NDocumentVersions {
namespace {

constexpr std::u16string_view kBpm = u"BPM";

bool SIsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// The value of a run of decimal digits, held at kDigitRunLimit once it gets there. TString::ToInt
// wraps in 32 bits, which read a denominator of "4294967300" as 4 and a long numerator as negative.
constexpr std::int32_t kDigitRunLimit = 1000;

std::int32_t SDigitRunValue(std::u16string_view digits) {
    std::int32_t value = 0;
    for (const char16_t unit : digits) {
        value = value * 10 + (unit - u'0');
        if (value >= kDigitRunLimit)
            return kDigitRunLimit;
    }
    return value;
}

std::int32_t STrailingDigitCount(std::u16string_view text) {
    std::size_t count = 0;
    while (count < text.size() && SIsDigit(text[text.size() - 1 - count]))
        ++count;
    return static_cast<std::int32_t>(count);
}

std::int32_t SLeadingDigitCount(std::u16string_view text) {
    std::size_t count = 0;
    while (count < text.size() && SIsDigit(text[count]))
        ++count;
    return static_cast<std::int32_t>(count);
}

// The number directly before a "BPM" that starts at the end of the text: digits and points, and one
// space only as the very last unit.
TString STempoDigitsBefore(const TString &text) {
    const std::u16string_view units = text.View();
    std::size_t begin = units.size();
    while (begin > 0) {
        const char16_t unit = units[begin - 1];
        const bool taken = SIsDigit(unit) || unit == u'.' || (unit == u' ' && begin == units.size());
        if (!taken)
            break;
        --begin;
    }
    return text.Mid(static_cast<std::int32_t>(begin));
}

void SSetSpan(TSceneNameSpan *span, TSceneNameSpan value) {
    if (span != nullptr)
        *span = value;
}

} // namespace

float STempoFromSceneName(const TString &name, TSceneNameSpan *span) {
    const TString upper = name.ToUpper();
    const std::int32_t length = upper.Length();
    std::int32_t from = 0;
    while (from < length) {
        const std::int32_t bpm = upper.Find(kBpm, from);
        if (bpm < 0)
            break;
        const TString before = upper.Mid(0, bpm).Replace(u',', TString(u"."));
        const TString number = STempoDigitsBefore(before);
        const float tempo = number.ToFloat();
        from = bpm + static_cast<std::int32_t>(kBpm.size());
        if (tempo >= 20.0f && tempo <= 999.0f) {
            SSetSpan(span, {bpm - number.Length(), from});
            return tempo;
        }
    }
    SSetSpan(span, kNoSceneNameSpan);
    return kNoSceneTempo;
}

std::int32_t STimeSignatureFromSceneName(const TString &name, TSceneNameSpan *span) {
    TString rest = name;
    std::int32_t separatorSearch = 0;
    while (!rest.IsEmpty()) {
        const TString head = rest.SplitOff(u'/');
        // head was cut at the first "/" of rest; this is the same "/" found in the whole name.
        const std::int32_t separator = name.FindChar(u'/', separatorSearch);
        separatorSearch = separator + 1;

        const std::int32_t numeratorDigits = STrailingDigitCount(head.View());
        if (numeratorDigits == 0)
            continue;
        const std::int32_t numerator =
            std::min(SDigitRunValue(head.View().substr(static_cast<std::size_t>(head.Length() - numeratorDigits))), 99);
        if (numerator < 1)
            continue;

        const std::int32_t denominatorDigits = SLeadingDigitCount(rest.View());
        if (denominatorDigits == 0)
            continue;
        const std::int32_t denominator =
            SDigitRunValue(rest.View().substr(0, static_cast<std::size_t>(denominatorDigits)));
        if (!SIsValidTimeSignatureDenominator(denominator))
            continue;

        SSetSpan(span, {separator - numeratorDigits, separator + 1 + denominatorDigits});
        return SEncodeTimeSignature(numerator, denominator);
    }
    SSetSpan(span, kNoSceneNameSpan);
    return kNoTimeSignature;
}

std::int32_t SEncodeTimeSignature(std::int32_t numerator, std::int32_t denominator) {
    // floor(log2) of a positive denominator is its bit width less one; 0 (and, having no logarithm, a
    // negative denominator) counts as -1.
    const std::int32_t log2 =
        denominator > 0 ? static_cast<std::int32_t>(std::bit_width(static_cast<std::uint32_t>(denominator))) - 1 : -1;
    return 99 * log2 + numerator - 1;
}

bool SIsValidTimeSignatureNumerator(std::int32_t numerator) { return numerator >= 1 && numerator <= 99; }

bool SIsValidTimeSignatureDenominator(std::int32_t denominator) {
    return denominator >= 1 && denominator <= 16 && std::has_single_bit(static_cast<std::uint32_t>(denominator));
}

} // namespace NDocumentVersions
