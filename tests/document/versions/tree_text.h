#pragma once
// Node trees of the step tests written as text, and trees read back as text, so that a case shows an
// old tree and the tree a step must leave in a line each and compares them with their member order:
//
//     MasterTrackDevice{Tempo: TimeableFloat{Value: Float 120}, Events: RemoteableList[#3 FloatEvent{}, Ev{}]}
//
// A compound is its class and its members in braces, "Name: node" separated by commas; a list
// (kind 2) its class and its elements in brackets, each with "#id" in front when it does not take the
// list's next id; an array of nodes (kind 3) its class and its elements in parentheses, without ids; a base value its
// class ("Bool", "Int", "Int64", "Float", "Double", "String", "ClassId", "ArrayU8") and the value (true or false,
// decimal numbers, "text" with \" and \\, a class name, "x" and two hexadecimal digits a byte). Member names run up to
// the colon and may hold blanks and brackets ("Bands[0]"). TreeText writes every float and double with the digits that
// give back its bits, and every element id.

#include "document/LAbstractNode.h"
#include "shared/base/TArray.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace step_testing {

TPtr<LAbstractNode> Tree(std::string_view text);
std::string TreeText(const LAbstractNode &node);
// The text of a tree that Tree reads from the text: the form in which TreeText writes it.
std::string Canonical(std::string_view text);
// The text of a byte array's value: "x" and two lower-case hexadecimal digits a byte.
std::string BytesText(const TArray<unsigned char> &bytes);

// The shortest texts that give back the value's bits.
std::string FloatText(float value);
std::string DoubleText(double value);

// The texts of automation events ({Time: Double, Value}) and of a timeable parameter in event form
// ({ArrangerAutomation: ListAutomation {Events: RemoteableList [events]}}). The lists of values put
// their events at the times 0, 1, 2 ...
std::string FloatEvent(double time, float value);
std::string EnumEvent(double time, std::int32_t value);
std::string BoolEvent(double time, bool value);
std::string FloatEvents(std::initializer_list<float> values);
std::string EnumEvents(std::initializer_list<std::int32_t> values);
std::string BoolEvents(std::initializer_list<bool> values);
std::string Timeable(std::string_view className, std::string_view events);
// A "TimeableFloat" or "TimeableEnum" with the values at the times 0, 1, 2 ...
std::string TimeableFloats(std::initializer_list<float> values);
std::string TimeableEnums(std::initializer_list<std::int32_t> values);

} // namespace step_testing
