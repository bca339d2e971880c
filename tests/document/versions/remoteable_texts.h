#pragma once
// Tree texts (tree_text.h) of the value compounds and of the timeable parameters that the step
// toolkit's builders add, for the expected trees of the step tests.

#include <cstdint>
#include <string>

namespace step_testing {

inline std::string BoolText(bool value) { return value ? "true" : "false"; }

// "RemoteableBool{Value: Bool true}" and the Int-valued "RemoteableInt" and "RemoteableEnum".
inline std::string RemoteableBool(bool value) { return "RemoteableBool{Value: Bool " + BoolText(value) + "}"; }
inline std::string RemoteableInt(std::int32_t value) {
    return "RemoteableInt{Value: Int " + std::to_string(value) + "}";
}
inline std::string RemoteableEnum(std::int32_t value) {
    return "RemoteableEnum{Value: Int " + std::to_string(value) + "}";
}

// A parameter as SAddTimeableBool, SAddTimeableFloat or SAddTimeableEnum build it: the kind ("Bool",
// "Float", "Enum"), the value's base type and its text, in the one event at -63072000 and in "Manual".
inline std::string NewTimeable(const std::string &kind, const std::string &type, const std::string &value) {
    return "Timeable" + kind + "{ArrangerAutomation: ListAutomation{Events: RemoteableList[" + kind +
           "Event{Time: Double -63072000, Value: " + type + " " + value + "}]}, Manual: Remoteable" + kind +
           "{Value: " + type + " " + value + "}}";
}

} // namespace step_testing
