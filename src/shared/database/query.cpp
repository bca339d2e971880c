/*
 * Runs cached SQL statements: construction looks the text up and binds the parameters, step moves
 * from row to row, and the readColumn overloads take the columns from left to right. The text must
 * be in the database's statement cache beforehand, because a query does not prepare it.
 * Destruction resets the statement for its next user. Damage met while stepping is passed to
 * DbImpl::checkCorruption, which can bar the connection from further use.
 */
#include "shared/database/query.h"

#include "diagnostics/log_line.h"
#include "shared/base/bad_variant_access.h"
#include "shared/database/database.h"
#include "shared/database/database_error.h"
#include "shared/database/db_impl.h"
#include "shared/string/assert.h"

namespace zorvant::database {

namespace {

// The case numbers follow the order of the alternatives in Value, so the two must change together.
// SQLITE_TRANSIENT makes SQLite copy text and blobs, which lets the parameter go away before the
// first step.
int bindValue(ISqliteApi &api, sqlite3_stmt *statement, int index, const Value &value) {
    switch (value.index()) {
    case 0:
        return api.sqlite3_bind_null(statement, index);
    case 1:
        return api.sqlite3_bind_int(statement, index, std::get<1>(value) ? 1 : 0);
    case 2:
        return api.sqlite3_bind_int(statement, index, std::get<2>(value));
    case 3:
        return api.sqlite3_bind_int64(statement, index, std::get<3>(value));
    case 4:
        return api.sqlite3_bind_double(statement, index, std::get<4>(value));
    case 5: {
        const auto &text = std::get<5>(value);
        return api.sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    case 6: {
        const auto &text = std::get<6>(value);
        // SQLite wants the length in bytes: five UTF-16 units are passed as 10.
        return api.sqlite3_bind_text16(statement, index, text.data(), static_cast<int>(text.size() * 2),
                                       SQLITE_TRANSIENT);
    }
    default: {
        const auto &val = std::get<7>(value);
        // SQLite binds NULL for a null blob pointer, whatever the length, so an empty blob still
        // needs a real address.
        ZRV_ASSERT(val.data());
        return api.sqlite3_bind_blob(statement, index, val.data(), static_cast<int>(val.size()), SQLITE_TRANSIENT);
    }
    }
}

} // namespace

Query::Query(Database &database, const std::string &sqlText, std::error_code &error) {
    start(*database.impl(), sqlText, error, nullptr, nullptr);
}

Query::Query(Database &database, const std::string &sqlText, std::error_code &error, const Parameter &parameter) {
    start(*database.impl(), sqlText, error, &parameter, nullptr);
}

Query::Query(Database &database, const std::string &sqlText, std::error_code &error, const Parameter &first,
             const Parameter &second) {
    start(*database.impl(), sqlText, error, &first, &second);
}

Query::Query(DbImpl &dbImpl, const std::string &sqlText, std::error_code &error) {
    start(dbImpl, sqlText, error, nullptr, nullptr);
}

void Query::start(DbImpl &dbImpl, const std::string &sqlText, std::error_code &error, const Parameter *first,
                  const Parameter *second) {
    StatementCache *cache = dbImpl.mpStatementCache.get();
    // Queries with the same text share one SQLite statement, so a second one must not start while
    // the first is still being stepped.
    std::shared_ptr<PreparedStatement> pStmt = cache ? cache->find(sqlText) : nullptr;
    ZRV_ASSERT(pStmt);
    for (const Parameter *parameter : {first, second}) {
        if (parameter == nullptr)
            break;
        bind(*pStmt, error, *parameter);
        if (error)
            return;
    }
    // Without parameters nothing here has set error, so a value the caller left in it also keeps
    // the query inactive.
    if (error)
        return;
    mActive = true;
    mpDbImpl = pStmt->mpDbImpl;
    // Only the raw handle is kept, so the cache must hold the statement for as long as the query
    // lives. These fields are set only on success: step is not to be called after a constructor
    // that reported an error.
    mpSqlStatement = pStmt->mpSqlStatement;
}

Query::~Query() {
    // SQLite refuses to bind to a statement that has been stepped and not reset. The reset keeps
    // the bound values, so a parameter not bound next time would still have its old one. An
    // inactive query never stepped and has nothing to reset.
    if (mActive)
        mpDbImpl->mpApi->sqlite3_reset(mpSqlStatement);
}

void Query::bind(PreparedStatement &statement, std::error_code &error, const Parameter &parameter) {
    if (parameter.value.valueless_by_exception())
        throw estd::bad_variant_access();
    DbImpl &db = *statement.mpDbImpl;
    ISqliteApi &api = *db.mpApi;
    // The name includes its prefix character, as in ":id". An unknown name gives index 0, which
    // SQLite rejects as out of range (25), so a misspelt parameter is reported below.
    const int index = api.sqlite3_bind_parameter_index(statement.mpSqlStatement, parameter.name);
    const int result = bindValue(api, statement.mpSqlStatement, index, parameter.value);
    if (result == SQLITE_OK) {
        error.clear();
        return;
    }
    error = makeErrorCode(result);
    const char *sql = api.sqlite3_sql(statement.mpSqlStatement);
    logging::openErrorLine() << db.mLogPrefix << "Binding parameter '" << (parameter.name ? parameter.name : "(null)")
                             << "' failed: " << error.message() << " (" << db.errorMessage() << ")"
                             << " [Query: " << (sql ? sql : "(null)") << "]";
}

// False means either the end of the rows or a failure; only error tells them apart.
bool Query::step(std::error_code &error) {
    if (mpDbImpl->mCorrupted) {
        error = makeErrorCode(SQLITE_CORRUPT);
        return false;
    }
    // Each row is read from its first column again.
    mColumn = 0;
    const int result = mpDbImpl->mpApi->sqlite3_step(mpSqlStatement);
    if (result == SQLITE_ROW) {
        error.clear();
        return true;
    }
    if (result == SQLITE_DONE) {
        error.clear();
        return false;
    }
    error = makeErrorCode(result);
    // An interrupt is a requested stop, so it is returned as an error but not logged.
    if (result == SQLITE_INTERRUPT)
        return false;
    logging::openErrorLine() << mpDbImpl->mLogPrefix << "Database query failed: " << error.message() << " ("
                             << mpDbImpl->errorMessage() << ")";
    // May set mCorrupted, after which the test at the top refuses further steps. The caller still
    // gets SQLite's own result, even where the handler is told of an I/O error.
    mpDbImpl->checkCorruption(result);
    return false;
}

void Query::readColumn(std::string *pResult) {
    ZRV_ASSERT(pResult);
    ZRV_ASSERT(mpDbImpl->mpApi->sqlite3_column_count(mpSqlStatement) > mColumn);
    // SQLite owns this text and may release it at the next step or reset, hence the copy. NULL
    // reads as an empty string, and the copy ends at the first zero byte.
    const unsigned char *text = mpDbImpl->mpApi->sqlite3_column_text(mpSqlStatement, mColumn);
    if (text == nullptr)
        pResult->clear();
    else
        pResult->assign(reinterpret_cast<const char *>(text));
    ++mColumn;
}

// SQLite converts as it reads: NULL gives 0, and a value beyond 32 bits loses its upper bits, so
// large numbers need the 64-bit overload.
void Query::readColumn(int *pResult) {
    ZRV_ASSERT(pResult);
    ZRV_ASSERT(mpDbImpl->mpApi->sqlite3_column_count(mpSqlStatement) > mColumn);
    *pResult = mpDbImpl->mpApi->sqlite3_column_int(mpSqlStatement, mColumn);
    ++mColumn;
}

void Query::readColumn(std::int64_t *pResult) {
    ZRV_ASSERT(pResult);
    ZRV_ASSERT(mpDbImpl->mpApi->sqlite3_column_count(mpSqlStatement) > mColumn);
    *pResult = mpDbImpl->mpApi->sqlite3_column_int64(mpSqlStatement, mColumn);
    ++mColumn;
}

// The returned views point into the caller's text, which must outlive them.
std::vector<std::string_view> STrimAll(const std::vector<std::string_view> &parts) {
    constexpr std::string_view kBlanks = " \t\r\n";
    std::vector<std::string_view> trimmed;
    trimmed.reserve(parts.size());
    for (std::string_view part : parts) {
        const auto first = part.find_first_not_of(kBlanks);
        if (first == std::string_view::npos) {
            // A blank part stays as an empty view, so results keep the positions of their inputs.
            trimmed.emplace_back();
            continue;
        }
        const auto last = part.find_last_not_of(kBlanks);
        // For " a b\t" first is 1 and last is 3, so three characters remain: "a b".
        trimmed.push_back(part.substr(first, last - first + 1));
    }
    return trimmed;
}

} // namespace zorvant::database
