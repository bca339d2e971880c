/*
 * Turns a feature vector into a byte blob and into a 64-bit hash. The blob keeps the exact bits of
 * the floats, while the hash first rounds them to the 1/1024 grid, so vectors with different blobs
 * can share a hash. Both results depend on the order of the elements.
 */
#include "library/float_vector.h"

#include <bit>
#include <cmath>

namespace zorvant::oxil_library {
namespace {

constexpr float kStepsPerUnit = 1024.0f;
constexpr float kStep = 1.0f / 1024.0f;
constexpr uint64_t kGoldenRatio = 0x9E3779B9u;
constexpr uint64_t kMixMultiplier = 0x0E9846AF9B1A615Dull;

void appendLittleEndian(std::vector<uint8_t> &bytes, uint64_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

} // namespace

std::optional<std::vector<uint8_t>> encodeFloatVector(const FloatVector &vector) {
    if (vector.mValues.empty()) {
        return std::nullopt;
    }
    for (const float value : vector.mValues) {
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(12 + 4 * vector.mValues.size());
    appendLittleEndian(bytes, static_cast<uint32_t>(vector.mVersion), 4);
    appendLittleEndian(bytes, vector.mValues.size(), 8);
    for (const float value : vector.mValues) {
        appendLittleEndian(bytes, std::bit_cast<uint32_t>(value), 4);
    }
    return bytes;
}

float quantizeFeatureValue(float value) {
    // 0.0015 scales to 1.536, rounds to 2 and gives 2/1024 = 0.001953125; -0.0015 gives the same
    // with a minus sign.
    const float scaled = value * kStepsPerUnit;
    return std::copysign(std::round(std::fabs(scaled)), scaled) * kStep;
}

uint64_t hashFloatVector(const FloatVector &vector) {
    uint64_t hash = static_cast<uint64_t>(static_cast<int64_t>(vector.mVersion));
    for (const float value : vector.mValues) {
        const uint64_t bits = std::bit_cast<uint32_t>(quantizeFeatureValue(value));
        // Without the constant, a hash of 0 and an element of 0.0 would mix to 0 again, so leading
        // zeros under version 0 would leave no trace.
        uint64_t t = hash + bits + kGoldenRatio;
        t = (t ^ (t >> 32)) * kMixMultiplier;
        t = (t ^ (t >> 32)) * kMixMultiplier;
        hash = t ^ (t >> 28);
    }
    return hash;
}

} // namespace zorvant::oxil_library
