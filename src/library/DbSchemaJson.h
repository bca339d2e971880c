#pragma once
// The JSON form of a schema description, the development tree's way of keeping the expected schema
// of each library version as a text file:
//
//     {"type": "zorvant database schema vr. 1.0",
//      "tables": {"<name>": {"virtual?": bool, "sql": text, "columns": [column, ...]}, ...},
//      "indices": {"<name>": {"sql": text, "columns": [name, ...]}, ...}}
//
// A column is {"name", "type", "collation"} followed by "not-null?", "primary-key?" and "auto-inc?"
// only when set (then true) and "default-value" only when the default is not empty.

#include "shared/base/TPtr.h"
#include "shared/base/TString.h"
#include "shared/database/NDbSchema.h"

namespace NDbSchema {

inline constexpr const char *kSchemaDescriptionType = "zorvant database schema vr. 1.0";

// "None", "Blob", "Bool", "DateTime", "Date", "Int", "Numeric", "Text"; "" for a value outside the
// enumeration.
const char *STypeName(TType type);
// The exact, case-sensitive name; any other text is None.
TType STypeFromName(const TString &name);

// Pretty-printed with four blanks per level, in the description's own order.
TString SToJson(const TSchema &schema);
// Null for text that is no JSON, nests too deep, has another root than an object, lacks the
// description's "type" or has any member of the description in another shape than SToJson writes.
// Members it does not know are skipped; members it lacks keep their defaults.
TPtr<TSchema> SFromJson(const TString &text);

} // namespace NDbSchema
