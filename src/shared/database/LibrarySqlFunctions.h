#pragma once
// The SQL functions and the collation that the library database's SQL relies on and SQLite lacks:
// four-character codes (str2fourcc('lfld')), metadata keys by name or id, the browser's weights and
// display names per file type, and the natural order "cmp_logical" of names. The library database
// core registers them on every connection it opens to the library (IDatabase::RegisterLibrarySqlFunctions).
//
// "cmp_logical" must stay bit for bit what it is: the host builds indexes in the same file with it.
//
// The metadata key registry belongs to the library front end, above this layer; the front end
// installs a lookup at start-up (SSetMetadataKeyLookup). Until then every key is the unknown key.

#include <sqlite3.h>

#include <cstdint>
#include <string_view>

// What the metadata functions read of a key. mName must stay valid until the calling SQL function
// returns (the registry's keys last as long as the process).
struct TMetadataKeyFacts {
    static constexpr uint32_t kUnknownKeyId = 0x2D2D2D2D; // '----'

    std::string_view mName;
    uint32_t mKeyId = kUnknownKeyId;
    int32_t mValueType = 0; // 0 int, 1 string
    bool mTransient = false;

    bool IsUnknown() const { return mKeyId == kUnknownKeyId; }
};

// Each returns the unknown key's facts for an id or a name that no key has. The name is UTF-8 and
// compared byte for byte.
struct TMetadataKeyLookup {
    TMetadataKeyFacts (*mFindById)(uint32_t keyId) = nullptr;
    TMetadataKeyFacts (*mFindByName)(std::string_view name) = nullptr;
};

// Set during start-up; SQL functions may read it from any thread that steps a statement.
void SSetMetadataKeyLookup(const TMetadataKeyLookup &lookup) noexcept;

// Registers the ten functions (UTF-8, deterministic) and the collation "cmp_logical" on the
// connection. Returns SQLITE_OK, or the code of the first registration that failed (the others are
// still made); SQLITE_MISUSE for a null connection.
int SRegisterLibrarySqlFunctions(sqlite3 *connection);

// The callbacks as registered.
void SSqlStr2Fourcc(sqlite3_context *context, int argumentCount, sqlite3_value **arguments);
void SSqlFourcc2Str(sqlite3_context *context, int argumentCount, sqlite3_value **arguments);
void SSqlMetadataKeyId(sqlite3_context *context, int argumentCount, sqlite3_value **arguments);
void SSqlMetadataKeyType(sqlite3_context *context, int argumentCount, sqlite3_value **arguments);
void SSqlMetadataKeyName(sqlite3_context *context, int argumentCount, sqlite3_value **arguments);
void SSqlMetadataKeyIsTransient(sqlite3_context *context, int argumentCount, sqlite3_value **arguments);
int SSqlCmpLogical(void *userData, int firstLength, const void *first, int secondLength, const void *second);
void SSqlSortingWeightDefault(sqlite3_context *context, int argumentCount, sqlite3_value **arguments);
void SSqlSortingWeightDrumsLabel(sqlite3_context *context, int argumentCount, sqlite3_value **arguments);
void SSqlSortingWeightVexaLabel(sqlite3_context *context, int argumentCount, sqlite3_value **arguments);
void SSqlFileTypeShortName(sqlite3_context *context, int argumentCount, sqlite3_value **arguments);
