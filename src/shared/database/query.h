#pragma once
// A query: one use of a statement the Database's cache already holds. It binds named parameters,
// steps row by row and reads the columns of the current row left to right; when it goes it resets
// the statement for its next user. All queries over one SQL text share one SQLite statement, so
// only one of them may be alive at a time.

#include "shared/database/prepared_statement.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace zorvant::database {

class Database;
struct DbImpl;

struct Null {};

// The alternatives keep this index order: null, bool, int32, int64, double, UTF-8 text, UTF-16
// text, bytes. A value made valueless (std::variant's empty state) throws when bound.
using Value = std::variant<Null, bool, std::int32_t, std::int64_t, double, std::string_view, std::u16string_view,
                           std::basic_string_view<std::uint8_t>>;

struct Parameter {
    // As written in the SQL text, colon included (":fileid").
    const char *name;
    Value value;
};

class Query {
public:
    Query(Database &database, const std::string &sqlText, std::error_code &error);
    Query(Database &database, const std::string &sqlText, std::error_code &error, const Parameter &parameter);
    Query(Database &database, const std::string &sqlText, std::error_code &error, const Parameter &first,
          const Parameter &second);
    // For the transaction statements, which run on the implementation itself.
    Query(DbImpl &dbImpl, const std::string &sqlText, std::error_code &error);
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;
    ~Query();

    bool isActive() const noexcept { return mActive; }
    explicit operator bool() const noexcept { return mActive; }

    // True when a row is ready; an error leaves it false.
    bool step(std::error_code &error);
    void readColumn(std::string *result);
    void readColumn(int *result);
    void readColumn(std::int64_t *result);

    static void bind(PreparedStatement &statement, std::error_code &error, const Parameter &parameter);

private:
    void start(DbImpl &dbImpl, const std::string &sqlText, std::error_code &error, const Parameter *first,
               const Parameter *second);

    bool mActive = false;
    DbImpl *mpDbImpl = nullptr;
    sqlite3_stmt *mpSqlStatement = nullptr;
    std::int32_t mColumn = 0;
};

// Each part without the blanks, tabs, carriage returns and line feeds at its ends.
std::vector<std::string_view> STrimAll(const std::vector<std::string_view> &parts);

} // namespace zorvant::database
