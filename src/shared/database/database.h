#pragma once
// zorvant::database::Database: the newer SQLite wrapper. It opens nothing itself: it is built over a
// connection that the framework connection (TDatabase) has opened, borrows it, and adds a cache of
// prepared statements keyed by SQL text, nested transactions, queries with named parameters and the
// corruption check. Failures are reported in std::error_code values of the "database" category.
//
// Close order: the Database (and with it every cached statement) goes before its owner closes the
// connection, since SQLite refuses to close a connection with statements left.

#include "shared/database/database_error.h"
#include "shared/database/statement_cache.h"
#include "shared/database/transaction.h"

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace zorvant::database {

struct DbImpl;

class Database {
public:
    // On failure error is set and the object is only fit to be destroyed. Option bit 0 asks for
    // the corruption marker file; the name prefixes every log line ("name: "). The handler hears of
    // a statement that met damage (SQLite's result 11 or 26); with the marker option, damage that a
    // connection of its own does not find in the file is reported as SQLite's I/O error (10) instead,
    // and no marker is written.
    Database(sqlite3 *connection, std::error_code &error, int options,
             const std::function<void(std::error_code)> &corruptionHandler, std::string name);
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    virtual ~Database();

    bool isOpen() const;
    // Prepares one text without caching it; empty on failure.
    std::shared_ptr<PreparedStatement> prepare(const char *sqlText, std::error_code &error);
    StatementCache *statementCache();
    // Makes sure every text is cached; stops at the first failure.
    bool prepareStatements(const std::vector<std::string> &sqlTexts, std::error_code &error);
    Transaction beginTransaction(bool exclusive, std::error_code &error);

    // The implementation, for the queries and transactions of this wrapper.
    DbImpl *impl() const noexcept { return mpDbImpl.get(); }

private:
    void close();

    std::unique_ptr<DbImpl> mpDbImpl;
};

} // namespace zorvant::database
