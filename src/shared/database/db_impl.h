#pragma once
// The state behind a Database, shared by plain pointer with its transactions and queries (which
// must end before the Database does).

#include "shared/database/sqlite_api.h"
#include "shared/database/statement_cache.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

namespace zorvant::database {

class Transaction;

// Asks the corruption check to write the marker file beside the database.
inline constexpr std::uint32_t kWriteCorruptionMarker = 1;

struct DbImpl {
    std::shared_ptr<ISqliteApi> mpApi;
    std::u16string mDatabasePath;
    // Borrowed: the wrapper that opened the connection closes it.
    sqlite3 *mConnection = nullptr;
    std::int32_t mTransaction = 0;
    bool mRollbackRequested = false;
    std::string mLogPrefix;
    bool mCorrupted = false;
    std::uint32_t mOptions = 0;
    std::function<void(std::error_code)> mCorruptionHandler;
    std::unique_ptr<StatementCache> mpStatementCache;

    std::shared_ptr<PreparedStatement> prepare(const char *sqlText, std::error_code &error);

    Transaction beginTransaction(bool exclusive, std::error_code &error);
    void commitTransaction(std::error_code &error);
    void rollbackTransaction(std::error_code &error);
    // Steps a cached statement once and resets it; a row or the end is success.
    void executeCached(const char *sqlText, std::error_code &error);

    void checkCorruption(int result);

    // SQLite's message for the connection, "(null)" when there is none.
    const char *errorMessage() const;
};

} // namespace zorvant::database
