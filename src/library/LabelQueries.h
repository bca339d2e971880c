#pragma once
// What the label and hot-swap components share in running their statements. Every query of theirs
// has a plain and a search form; a search text of at most two columns (SIsWiderThanTwoColumns)
// counts as no search.

#include "library/TDatabaseControl.h"

#include <span>
#include <string>

// Registers the statements in their order.
void SRegisterStatements(TDatabaseControl &database, std::span<const TStatementDef> definitions);
// The search form with the UTF-8 pattern bound to :pattern when the pattern is wider than two columns,
// else the plain form, which takes no pattern.
TDbStatementRef SPatternStatement(TDatabaseControl &database, const std::string &pattern, const char *searchSql,
                                  const char *plainSql);
