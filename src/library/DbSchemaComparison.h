#pragma once
// Canonical order and equality of schema descriptions. Equality is what the library's schema files
// can promise: table, column and index names, column types, collations, flags and defaults. It
// ignores the SQL texts, the order of columns and of index columns, and the UNIQUE clauses, which
// only the SQL holds; whoever needs those checks them apart.

#include "shared/base/TString.h"
#include "shared/database/NDbSchema.h"

namespace NDbSchema {

// Columns of each table by name, the column names of each index by code unit (case-sensitive),
// then the tables and the indices by name. Names of columns, tables and indices compare with A-Z
// folded; the sort is unstable, so names that differ only in case keep no particular order.
void SSortSchema(TSchema &schema);

// Table, column and index names, collations and defaults compare lower-cased; index column names
// exactly. Both are compared in canonical order; the arguments stay as they are.
bool SSameSchema(const TSchema &a, const TSchema &b);
inline bool SDifferentSchema(const TSchema &a, const TSchema &b) { return !SSameSchema(a, b); }
// The first thing in canonical order in which the descriptions differ, for a log line; empty when
// they are the same.
TString SSchemaDifference(const TSchema &expected, const TSchema &actual);

} // namespace NDbSchema
