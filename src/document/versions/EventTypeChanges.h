#pragma once
// Changing the type of a timeable parameter in its event form, and moving a member between nodes.
// The new timeables get events of their own type with the times of the old events and go to the end
// of the target's members.

#include "document/LAbstractNode.h"

#include <cstdint>

namespace NDocumentVersions {

// Adds the TimeableBool boolName whose events tell whether the enum member's events are not 0; the
// enum's event values are lowered by one, not below 0.
void SEnumEventsToBool(LAbstractNode &node, const char *enumName, const char *boolName);
// Replaces the owner's int-valued timeable name by the TimeableFloat newName on the target. Owner
// and target may be one node and the two names the same.
void SConvertEventsToTimeableFloat(LAbstractNode &owner, const char *name, LAbstractNode &target, const char *newName);
// Adds the TimeableEnum newName to the target whose events are trueValue or falseValue after the
// bool timeable name of the owner; the bool timeable stays.
void SConvertBoolEventsToEnum(LAbstractNode &owner, const char *name, LAbstractNode &target, const char *newName,
                              std::int32_t falseValue, std::int32_t trueValue);
// Replaces the node's float timeable "FilterToFilter2" by the TimeableBool "FilterControllee" on the
// target, true for a value other than 0.
void SConvertFilterToFilter2(LAbstractNode &node, LAbstractNode &target);

// Moves the member to the end of to's members, under newName (null: the same name), and gives back
// the moved node. A missing member gives null when it is optional and the missing-member error when
// it is mandatory.
LAbstractNode *SMoveMember(LAbstractNode &from, LAbstractNode &to, const char *name, const char *newName,
                           bool mandatory);

} // namespace NDocumentVersions
