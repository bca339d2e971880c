#pragma once
// The operations of the steps of versions 90 to 109: a sampler section wrapped into a holder with an
// on/off switch, a latency or delay value that can be in samples or milliseconds, and the index of a
// time signature.

#include "document/LAbstractNode.h"

#include <cstdint>

namespace NDocumentVersions {

// The node's member oldName (required) goes, as the one element of "Slot/Value", into the new holder
// newName of the class; the section's "IsOn" moves to the holder, or the holder gets one that is on.
void SMoveIntoHolder(LAbstractNode &node, const char *oldName, const char *newName, const char *holderClass);
// Replaces the float "Value" of the member oldName by the member newName of class "TimeInSamplesOrMs",
// a value in milliseconds ("IsValueSampleBased" false).
void SConvertToTimeInSamplesOrMs(LAbstractNode &node, const char *oldName, const char *newName);
// numerator - 1 + 99 x the nearest whole log2 of the denominator (4/4 is 201, 3/4 is 200). A denominator
// without a logarithm in the int range (not above 0) counts as the exponent INT_MIN; the index is held
// within the int range.
std::int32_t STimeSignatureIndex(std::int32_t numerator, std::int32_t denominator);
// 2 to the power, in single precision, truncated; a power outside the int range gives INT_MIN.
std::int32_t SPowerOfTwo(std::int32_t exponent);

} // namespace NDocumentVersions
