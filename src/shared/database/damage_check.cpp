#include "shared/database/damage_check.h"

#include "shared/database/sqlite_file_name.h"
#include "shared/filesystem/path_utilities.h"

#include <sqlite3.h>

#include <cstring>

namespace zorvant::database {

namespace {

// Waits out a writer of another process that holds the file for a moment; beyond that the damage
// counts as not seen.
constexpr int kBusyMilliseconds = 10000;

bool isDamage(int result) { return result == SQLITE_CORRUPT || result == SQLITE_NOTADB; }

} // namespace

bool fileFoundDamaged(const filesystem::path &database) {
    // The name the connection under test opened, so that this one reads the same file.
    const std::string file = plainFileName(filesystem::native_form(database).u8string());
    sqlite3 *connection = nullptr;
    // The real function table, whatever the connection under test uses: this looks at the file.
    const int opened = ::sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr);
    if (opened != SQLITE_OK) {
        ::sqlite3_close(connection);
        return isDamage(opened);
    }
    ::sqlite3_busy_timeout(connection, kBusyMilliseconds);
    bool damaged = false;
    sqlite3_stmt *check = nullptr;
    const int prepared = ::sqlite3_prepare_v2(connection, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (prepared != SQLITE_OK) {
        damaged = isDamage(prepared);
    } else {
        const int stepped = ::sqlite3_step(check);
        if (stepped == SQLITE_ROW) {
            const auto *answer = reinterpret_cast<const char *>(::sqlite3_column_text(check, 0));
            damaged = answer == nullptr || std::strcmp(answer, "ok") != 0;
        } else {
            damaged = isDamage(stepped);
        }
    }
    ::sqlite3_finalize(check);
    ::sqlite3_close(connection);
    return damaged;
}

} // namespace zorvant::database
