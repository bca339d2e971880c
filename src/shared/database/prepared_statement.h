#pragma once
// One prepared SQLite statement of the newer wrapper, always held by a shared pointer (the statement
// cache holds one). The last holder finalises it, so it must go before the Database that made it.

#include <sqlite3.h>

namespace zorvant::database {

struct DbImpl;

class PreparedStatement {
public:
    PreparedStatement(DbImpl *dbImpl, sqlite3_stmt *statement) noexcept : mpDbImpl(dbImpl), mpSqlStatement(statement) {}
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;
    ~PreparedStatement();

    DbImpl *mpDbImpl;
    sqlite3_stmt *mpSqlStatement;
};

} // namespace zorvant::database
