#pragma once
// Small helpers of the version steps that move a value between differently shaped members: a text
// member read with a default, and the value compounds of the newer classes ("RemoteableBool",
// "UserFloat", "RemoteableInt" ...), whose only member is the base-type "Value".

#include "document/LAbstractNode.h"
#include "shared/base/TString.h"

#include <cstdint>

namespace NDocumentVersions {

// The String member's text, or the default for a null node or a missing member.
TString SGetStringMember(LAbstractNode *node, const char *name, TString defaultValue);

// Each adds the compound member of the class, holding a "Value" of the base type, at the end of the
// node's members; a name the node has already is "Class $1 already has member $2". The remoteable
// adders give back the new member.
void SAddIntValued(LAbstractNode &node, const char *className, const char *name, std::int32_t value);
void SAddUserFloat(LAbstractNode &node, const char *name, float value);
LAbstractNode &SAddRemoteableBool(LAbstractNode &node, const char *name, bool value);
LAbstractNode &SAddRemoteableDouble(LAbstractNode &node, const char *name, double value);
LAbstractNode &SAddRemoteableEnum(LAbstractNode &node, const char *name, std::int32_t value);
LAbstractNode &SAddRemoteableInt(LAbstractNode &node, const char *name, std::int32_t value);
LAbstractNode &SAddRemoteableString(LAbstractNode &node, const char *name, TString value);

// Whether each element c in [first, last) of the list is named by the number c + 1: its
// "Name"/"Value" text, trimmed, is an optionally signed decimal number with that value. True for an
// empty range.
bool SAllNamedByNumber(std::int32_t first, std::int32_t last, LAbstractNode &list);

// A parameter's "Manual" value compound ("RemoteableEnum", "RemoteableBool", "RemoteableFloat"), from
// its Float "ManualValue" when that holds a value, else from its first automation event.
void SMakeManualEnum(LAbstractNode &parameter);
void SMakeManualBool(LAbstractNode &parameter);
void SMakeManualFloat(LAbstractNode &parameter);

} // namespace NDocumentVersions
