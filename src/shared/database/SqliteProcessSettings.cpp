#include "shared/database/SqliteProcessSettings.h"

#include "shared/database/SqliteBlockHeap.h"

#include <sqlite3.h>

namespace {

// Blocks kept for reuse would hide from AddressSanitizer a statement used after it was finalized:
// the sanitizer builds leave SQLite's memory to malloc (GCC and Clang name such a build apart).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZRV_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ZRV_ADDRESS_SANITIZER)
constexpr bool kUseBlockHeap = false;
#else
constexpr bool kUseBlockHeap = true;
#endif

} // namespace

void SApplySqliteProcessSettings() {
    static const bool applied = [] {
        // Refused (SQLITE_MISUSE) once SQLite is initialised; its defaults then stay.
        if (kUseBlockHeap)
            ::sqlite3_config(SQLITE_CONFIG_MALLOC, &SSqliteBlockHeapMethods());
        return ::sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    }();
    (void)applied;
}
