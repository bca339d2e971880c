/*
 * Checks the error category for SQLite result codes: its name, its message texts and how codes
 * made by makeErrorCode compare.
 */
#include "shared/database/database_error.h"

#include <gtest/gtest.h>

namespace db = zorvant::database;

TEST(DatabaseErrorCategory, NamesItselfDatabase) { EXPECT_STREQ(db::databaseCategory().name(), "database"); }

TEST(DatabaseErrorCategory, MessagesByExactValue) {
    // Numbers without a text of their own fall back to "Unknown error code: " and the value. That
    // includes 0, and 5 + 256 = 261, although its low byte is the 5 of a locked file.
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "SQL error or missing database"},
        {5, "The database file is locked"},
        {11, "The database disk image is malformed"},
        {25, "2nd parameter to sqlite3_bind out of range"},
        {26, "File opened that is not a database file"},
        {28, "Warnings from sqlite3_log()"},
        {29, "Database is not open"},
        {31, "Can't open database, failed to remove corrupted marker"},
        {0, "Unknown error code: 0"},
        {32, "Unknown error code: 32"},
        {-1, "Unknown error code: -1"},
        // An extended result code (SQLITE_BUSY_RECOVERY) is not folded to its primary code.
        {5 + 256, "Unknown error code: 261"},
    };
    for (const auto &[value, message] : cases)
        EXPECT_EQ(db::databaseCategory().message(value), message) << value;
}

TEST(DatabaseErrorCategory, CodesCompareByCategoryInstance) {
    EXPECT_EQ(db::makeErrorCode(5), db::makeErrorCode(5));
    // Equal values are not enough: std::error_code also compares the category's address, so
    // databaseCategory must hand out one instance.
    EXPECT_NE(db::makeErrorCode(5), std::error_code(5, std::system_category()));
    EXPECT_EQ(db::makeErrorCode(5).message(), "The database file is locked");
}
