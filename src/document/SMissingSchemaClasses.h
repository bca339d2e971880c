#pragma once
// The classes an XML save met that the current schema does not know. The save empties the set when
// it starts and reports what it holds when it ends; the root's class and every list element's class
// are checked on the way. Process-wide and unguarded: one XML save at a time.

#include "document/TClassId.h"
#include "shared/base/TString.h"

#include <set>

std::set<TString> &SMissingSchemaClasses();

// Enters the class's name when the current schema has no model under it.
void SCheckClassInCurrentSchema(const TClassId &classId);
