/*
 * Reads the table names from sqlite_master first, then dumps each table under its name, so two
 * snapshots can be compared as strings. A table t with the row (1, a) gives "t:", a line break,
 * "1|a|" and another line break.
 */
#pragma once
// Every row of every table of a library database as one text, to show that an operation changed
// nothing at all.

#include "library/TDatabaseControl.h"

#include <string>
#include <vector>

inline std::string SLibrarySnapshot(TDatabaseControl &database) {
    std::vector<std::string> tables;
    {
        // The inner scope ends this statement before the tables are read.
        TDbStatementRef names = database.GetConnection()->CreateStatement(
            TString(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        while (names->Next()) {
            std::string name;
            names->GetColumnText(0, name);
            tables.push_back(name);
        }
    }
    std::string snapshot;
    for (const std::string &table : tables) {
        snapshot += table + ":\n";
        // The quotes let a table name be an SQL keyword; sorting by the first column makes the
        // text depend less on storage order.
        TDbStatementRef rows =
            database.GetConnection()->CreateStatement(TString::FromUtf8("SELECT * FROM \"" + table + "\" ORDER BY 1"));
        while (rows->Next()) {
            for (std::int32_t column = 0; column < rows->GetColumnCount(); ++column) {
                std::string value;
                rows->GetColumnText(column, value);
                snapshot += value + "|";
            }
            snapshot += "\n";
        }
    }
    return snapshot;
}
