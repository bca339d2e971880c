/*
 * Wraps a borrowed SQLite connection and keeps its prepared statements in a cache. The constructor
 * fills a DbImpl, prepares the transaction statements and installs the cache last, so a cache
 * exists only after complete success. Later texts enter it through prepareStatements, and queries
 * then find them there by their SQL text. Closing drops the cache and forgets the connection
 * without closing it.
 */
#include "shared/database/database.h"

#include "diagnostics/log_line.h"
#include "shared/database/db_impl.h"
#include "shared/string/assert.h"
#include "shared/string/utf_conversion.h"

namespace zorvant::database {

namespace {

constexpr const char *kTransactionStatements[] = {"BEGIN EXCLUSIVE", "BEGIN", "COMMIT", "ROLLBACK"};

} // namespace

// Falls back to a fixed text so that log lines never stream a null pointer.
const char *DbImpl::errorMessage() const {
    const char *message = mConnection ? mpApi->sqlite3_errmsg(mConnection) : nullptr;
    return message ? message : "(null)";
}

// Compiles the first statement of the text; the null tail argument means anything after it is
// ignored. The PreparedStatement takes over the handle and finalises it. Text without SQL, such as
// a lone comment, succeeds with a null handle, which that destructor allows for.
std::shared_ptr<PreparedStatement> DbImpl::prepare(const char *sqlText, std::error_code &error) {
    if (mCorrupted) {
        error = makeErrorCode(SQLITE_CORRUPT);
        return nullptr;
    }
    ZRV_ASSERT(sqlText);
    sqlite3_stmt *statement = nullptr;
    const int result = mpApi->sqlite3_prepare_v2(mConnection, sqlText, -1, &statement, nullptr);
    if (result == SQLITE_OK) {
        error.clear();
        return std::make_shared<PreparedStatement>(this, statement);
    }
    error = makeErrorCode(result);
    logging::openErrorLine() << mLogPrefix << "Preparing statement failed: " << error.message() << " ("
                             << errorMessage() << ")\n in statement: " << sqlText;
    return nullptr;
}

Database::Database(sqlite3 *connection, std::error_code &error, int options,
                   const std::function<void(std::error_code)> &corruptionHandler, std::string name) {
    auto api = sqliteApi();
    std::string prefix = name.empty() ? std::string() : name + ": ";
    mpDbImpl = std::make_unique<DbImpl>();
    mpDbImpl->mpApi = std::move(api);
    if (connection != nullptr) {
        // The file name is read once, directly: the function table has no entry for it.
        const char *fileName = ::sqlite3_db_filename(connection, "main");
        // SQLite gives an in-memory or temporary database no file name. The path then stays empty,
        // and checkCorruption writes no marker.
        if (fileName != nullptr && *fileName != '\0')
            mpDbImpl->mDatabasePath = string::utf8_to_utf16(fileName);
    }
    mpDbImpl->mConnection = connection;
    mpDbImpl->mLogPrefix = std::move(prefix);
    mpDbImpl->mOptions = static_cast<std::uint32_t>(options);
    mpDbImpl->mCorruptionHandler = corruptionHandler;

    ZRV_ASSERT(isOpen());
    // Held locally until all the statements are prepared. An early return destroys it, which
    // finalises those already made while the DbImpl still exists.
    auto cache = std::make_unique<StatementCache>();
    for (const char *text : kTransactionStatements) {
        auto statement = mpDbImpl->prepare(text, error);
        if (!statement)
            return;
        cache->insert(text, std::move(statement));
    }
    error.clear();
    mpDbImpl->mpStatementCache = std::move(cache);
}

Database::~Database() { close(); }

void Database::close() {
    if (!isOpen())
        return;
    // Cached statements are finalised through the DbImpl's function table, so they go while it is
    // alive and before the owner closes the connection.
    mpDbImpl->mpStatementCache.reset();
    mpDbImpl->mConnection = nullptr;
}

bool Database::isOpen() const { return mpDbImpl && mpDbImpl->mConnection != nullptr; }

std::shared_ptr<PreparedStatement> Database::prepare(const char *sqlText, std::error_code &error) {
    return mpDbImpl->prepare(sqlText, error);
}

// Null after close and after a constructor that failed to prepare a statement.
StatementCache *Database::statementCache() { return mpDbImpl ? mpDbImpl->mpStatementCache.get() : nullptr; }

bool Database::prepareStatements(const std::vector<std::string> &sqlTexts, std::error_code &error) {
    StatementCache *cache = statementCache();
    ZRV_ASSERT(cache);
    for (const std::string &text : sqlTexts) {
        // A text listed twice is prepared once, since the second pass finds it here.
        if (cache->find(text))
            continue;
        cache->insert(text, prepare(text.c_str(), error));
        if (error)
            return false;
    }
    // If all texts were cached already, nothing above has touched error, and an old value would
    // remain.
    error.clear();
    return true;
}

Transaction Database::beginTransaction(bool exclusive, std::error_code &error) {
    if (!mpDbImpl || mpDbImpl->mConnection == nullptr) {
        error = makeErrorCode(kDatabaseNotOpen);
        return Transaction();
    }
    return mpDbImpl->beginTransaction(exclusive, error);
}

} // namespace zorvant::database
