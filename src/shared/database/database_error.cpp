/*
 * Turns the numeric results of SQLite and of the wrapper into std::error_code values with readable
 * messages. makeErrorCode pairs a number with the one category object, and message looks the
 * number up in a fixed table.
 */
#include "shared/database/database_error.h"

#include <array>

namespace zorvant::database {

namespace {

// The position is the code minus one, so 11 reads entry 10, "The database disk image is
// malformed". Entries cannot be reordered or left out: a short list would end in null pointers,
// which message would turn into a std::string.
constexpr std::array<const char *, 31> kMessages = {
    "SQL error or missing database",
    "Internal logic error in SQLite",
    "Access permission denied",
    "Callback routine requested an abort",
    "The database file is locked",
    "A table in the database is locked",
    "A malloc() failed",
    "Attempt to write a readonly database",
    "Operation terminated by sqlite3_interrupt()",
    "Some kind of disk I/O error occurred",
    "The database disk image is malformed",
    "NOT USED. Table or record not found",
    "Insertion failed because database is full",
    "Unable to open the database file",
    "NOT USED. Database lock protocol error",
    "Database is empty",
    "The database schema changed",
    "String or BLOB exceeds size limit",
    "Abort due to constraint violation",
    "Data type mismatch",
    "Library used incorrectly",
    "Uses OS features not supported on host",
    "Authorization denied",
    "Auxiliary database format error",
    "2nd parameter to sqlite3_bind out of range",
    "File opened that is not a database file",
    "Notifications from sqlite3_log()",
    "Warnings from sqlite3_log()",
    "Database is not open",
    "Database is not initialized",
    "Can't open database, failed to remove corrupted marker",
};

} // namespace

const char *DatabaseErrorCategory::name() const noexcept { return "database"; }

// Zero, negative values and values above 31 get the fallback text; the extended code 522 (10 + 2 *
// 256) is one of them.
std::string DatabaseErrorCategory::message(int value) const {
    if (value >= 1 && value <= static_cast<int>(kMessages.size()))
        return kMessages[static_cast<std::size_t>(value - 1)];
    return "Unknown error code: " + std::to_string(value);
}

const std::error_category &databaseCategory() {
    // Error categories compare by address, so all codes must refer to this single object.
    static const DatabaseErrorCategory category;
    return category;
}

std::error_code makeErrorCode(int value) { return {value, databaseCategory()}; }

} // namespace zorvant::database
