#include "shared/database/SqliteProcessSettings.h"

#include <sqlite3.h>

void SApplySqliteProcessSettings() {
    static const bool applied = [] {
        // Refused (SQLITE_MISUSE) once SQLite is initialised; its defaults then stay.
        return ::sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    }();
    (void)applied;
}
