#include "shared/database/SqliteProcessSettings.h"

#include "shared/database/SqliteBlockCache.h"

#include <sqlite3.h>

namespace {

// Blocks kept for reuse would hide from AddressSanitizer a statement used after it was finalized:
// the sanitizer builds leave SQLite's memory to malloc.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUseBlockCache = false;
#else
constexpr bool kUseBlockCache = true;
#endif

} // namespace

void SApplySqliteProcessSettings() {
    static const bool applied = [] {
        // Refused (SQLITE_MISUSE) once SQLite is initialised; its defaults then stay.
        if (kUseBlockCache)
            ::sqlite3_config(SQLITE_CONFIG_MALLOC, &SSqliteBlockCacheMethods());
        return ::sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    }();
    (void)applied;
}
