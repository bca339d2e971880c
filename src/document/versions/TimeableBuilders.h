#pragma once
// Automatable ("timeable") parameters in their current stored form, as the steps that turn an old plain
// value into one build them, and the tests that tell the kind of such a parameter by its class. A new
// parameter is {ArrangerAutomation: ListAutomation {Events: RemoteableList [one event at the default
// time]}, Manual: Remoteable<Kind> {Value}}, both holding the given value.

#include "document/LAbstractNode.h"

#include <cstdint>

namespace NDocumentVersions {

// Each adds the member under the name at the end of the node's members: class "TimeableBool",
// "TimeableFloat" or "TimeableEnum" with a "BoolEvent", "FloatEvent" or "EnumEvent" and a
// "RemoteableBool", "RemoteableFloat" or "RemoteableEnum" manual value (Bool, Float or Int). A member of
// that name already there is the node's "already has member" error, and nothing is added.
void SAddTimeableBool(LAbstractNode &node, const char *name, bool value);
void SAddTimeableFloat(LAbstractNode &node, const char *name, float value);
void SAddTimeableEnum(LAbstractNode &node, const char *name, std::int32_t value);

// By the node's class id (base-type id 0 and the name, case counting): "TimeableBool"; "TimeableEnum",
// "TimeablePluginEnum" or "TimeableTimeSignature"; "TimeableFloat", "TimeablePluginFloat" or
// "TimeableSongTempo".
bool SIsTimeableBool(const LAbstractNode &node);
bool SIsTimeableEnum(const LAbstractNode &node);
bool SIsTimeableFloat(const LAbstractNode &node);

} // namespace NDocumentVersions
