#pragma once
// Class lists as the version steps write them: class names separated by commas.

#include "document/TClassId.h"

#include <vector>

// Splits at every comma; each piece, neither trimmed nor looked up and empty pieces kept, becomes a
// class id with base-type id 0. Only a null text gives no ids; the empty text is one empty piece.
std::vector<TClassId> SParseClassIdList(const char *list);
