#pragma once
// Class lists as the version steps write them: class names separated by commas.

#include "document/TClassId.h"

#include <vector>

// Splits at every comma; each piece, neither trimmed nor looked up and empty pieces kept, becomes a
// class id with base-type id 0. A null or empty text gives no ids: no entry lists the empty id, which
// stands for no class at all.
std::vector<TClassId> SParseClassIdList(const char *list);
