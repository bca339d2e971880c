#pragma once
// Scene names of old documents may carry the scene's tempo ("120 BPM") or time signature ("3/4") as
// text. The version step that turns them into the scene's settings uses these parsers; each answers
// the value and the span of the name that held it, so that the step can cut the text out of the name.

#include "shared/base/TString.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace NDocumentVersions {

// (first unit of the matched text, index just past its end), counted in UTF-16 units of the name.
using TSceneNameSpan = std::pair<std::int32_t, std::int32_t>;

inline constexpr std::int32_t kNoSceneNameIndex = std::numeric_limits<std::int32_t>::min();
inline constexpr TSceneNameSpan kNoSceneNameSpan{kNoSceneNameIndex, kNoSceneNameIndex};
inline constexpr float kNoSceneTempo = std::numeric_limits<float>::max();
inline constexpr std::int32_t kNoTimeSignature = std::numeric_limits<std::int32_t>::min();

// The first number from 20 to 999 directly before a "BPM" (any case, a decimal comma read as a point,
// at most one space between them); kNoSceneTempo when there is none.
float STempoFromSceneName(const TString &name, TSceneNameSpan *span = nullptr);

// The first "digits/digits" whose numerator is at least 1 (above 99 counts as 99) and whose denominator
// is 1, 2, 4, 8 or 16, encoded as SEncodeTimeSignature does; kNoTimeSignature when there is none.
std::int32_t STimeSignatureFromSceneName(const TString &name, TSceneNameSpan *span = nullptr);

// 99 x floor(log2(denominator)) + numerator - 1: 0 is 1/1, 201 is 4/4, 494 is 99/16. A denominator of
// 0 counts as log2 = -1.
std::int32_t SEncodeTimeSignature(std::int32_t numerator, std::int32_t denominator);
bool SIsValidTimeSignatureNumerator(std::int32_t numerator);
bool SIsValidTimeSignatureDenominator(std::int32_t denominator);

} // namespace NDocumentVersions
