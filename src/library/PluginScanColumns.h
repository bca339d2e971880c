#pragma once
// Column values of the plug-in tables' queries as the records hold them; paths are made from the
// stored native-form text.

#include "shared/database/TDbStatement.h"
#include "streams/FileUtilities.h"

inline TString SColumnText(TDbStatement &statement, std::int32_t column) {
    TString text;
    statement.GetColumnText(column, text);
    return text;
}

inline std::int32_t SColumnInt(TDbStatement &statement, std::int32_t column) {
    std::int32_t value = 0;
    return statement.GetColumnInt(column, value);
}

inline bool SColumnBool(TDbStatement &statement, std::int32_t column) {
    bool value = false;
    return statement.GetColumnBool(column, value);
}

inline zorvant::filesystem::path SColumnPath(TDbStatement &statement, std::int32_t column) {
    return SPathFromString(SColumnText(statement, column));
}

inline std::int64_t SColumnInt64(TDbStatement &statement, std::int32_t column) {
    std::int64_t value = 0;
    return statement.GetColumnInt64(column, value);
}
