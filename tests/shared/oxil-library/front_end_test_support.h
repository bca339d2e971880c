#pragma once
// The first column of the first row of a query on the front end's open database, as text ("" for no
// row or NULL).

#include "shared/database/TDbStatement.h"
#include "shared/oxil-library/LFileSystem.h"

#include <string>

inline std::string SQueryText(LFileSystem &fileSystem, const char *sql) {
    TDbStatementRef query = fileSystem.GetOpenDatabase()->GetConnection()->CreateStatement(sql);
    std::string value;
    if (query && query->Next())
        query->GetColumnText(0, value);
    return value;
}
