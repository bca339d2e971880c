#pragma once
// Builders of the old and new trees of the version-step tests: timeable parameters in event form with
// their values at times 0, 1, 2 ... or with one event at the default time, ints read by path and float
// values by bits.

#include "document/versions/TimeableEvents.h"
#include "event_testing.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace step_testing {

inline LAbstractNode &EnumTimeable(LAbstractNode &node, const char *name, const std::vector<std::int32_t> &values) {
    return event_testing::AddTimeable<std::int32_t>(node, "TimeableEnum", name, values);
}

inline LAbstractNode &BoolTimeable(LAbstractNode &node, const char *name, const std::vector<bool> &values) {
    return event_testing::AddTimeable<bool>(node, "TimeableBool", name, values);
}

inline LAbstractNode &FloatTimeable(LAbstractNode &node, const char *name, const std::vector<float> &values) {
    return event_testing::AddTimeable<float>(node, "TimeableFloat", name, values);
}

// A parameter as a step makes it from a plain value: one event at the default time.
inline void DefaultEnumTimeable(LAbstractNode &node, const char *name, std::int32_t value) {
    NDocumentVersions::SAddEnumEvent(NDocumentVersions::SAddTimeableEvents(node, "TimeableEnum", name), value,
                                     NDocumentVersions::kDefaultEventTime);
}

inline void DefaultBoolTimeable(LAbstractNode &node, const char *name, bool value) {
    NDocumentVersions::SAddBoolEvent(NDocumentVersions::SAddTimeableEvents(node, "TimeableBool", name), value,
                                     NDocumentVersions::kDefaultEventTime);
}

inline std::int32_t IntAt(LAbstractNode &node, const char *path) {
    return Value(node.NodeAtPath(path)).GetValue<std::int32_t>();
}

inline float FloatOfBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
inline std::uint32_t BitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

} // namespace step_testing
