#pragma once
// Sound-analysis feature values as the library stores them: the encoding is the stored blob and the
// hash identifies equal analyses, so both are bit-exact formats of the library database.

#include <cstdint>
#include <optional>
#include <vector>

namespace zorvant::oxil_library {

struct FloatVector {
    int32_t mVersion = 0; // the feature extractor's version
    std::vector<float> mValues;
};

// Little-endian: the version (4 bytes), the element count (8 bytes) and the elements' single-precision
// bit patterns, unquantised. No value for an empty vector or one holding an infinity or a NaN.
std::optional<std::vector<uint8_t>> encodeFloatVector(const FloatVector &vector);

// The nearest multiple of 1/1024, halves away from zero; the sign is kept, also for zero.
float quantizeFeatureValue(float value);

// Over the version and the quantised elements, so that analyses differing by less than half a step
// hash alike.
uint64_t hashFloatVector(const FloatVector &vector);

} // namespace zorvant::oxil_library
