/*
 * Forwards each table call to the global SQLite function of the same name; the leading "::" picks
 * the library's function, since without it the method would call itself. Nearly all methods pass
 * arguments and result codes through untouched, so SQLite's own rules hold for the caller. The
 * exceptions are a few null checks and, before SQLite 3.41, the interrupt bookkeeping:
 * sqlite3_interrupt records a connection, sqlite3_is_interrupted answers from that record and
 * drops it when stale, and sqlite3_close_v2 drops it for good. That record is shared by the whole
 * process and guarded by one mutex.
 */
#include "shared/database/sqlite_api.h"

#include <mutex>
#include <unordered_set>

namespace zorvant::database {

namespace {

#if SQLITE_VERSION_NUMBER < 3041000
// SQLite before 3.41 cannot be asked whether a connection was interrupted. SQLite keeps an interrupt
// only while statements run on the connection and forgets it once none does; this stand-in records
// the interrupts made through the table and answers the same way. An interrupt may come from another
// thread, hence the lock.
std::mutex &interruptMutex() {
    // Built on first use, which C++ makes safe between threads, so start-up order does not matter.
    static std::mutex mutex;
    return mutex;
}
// Holds bare addresses and owns no connection. The caller must hold interruptMutex() for as long
// as it uses the set or an iterator into it.
std::unordered_set<sqlite3 *> &interruptedConnections() {
    static std::unordered_set<sqlite3 *> connections;
    return connections;
}
// Walks the connection's prepared statements; a null predecessor asks SQLite for the first one,
// and a null result ends the walk.
bool hasRunningStatement(sqlite3 *connection) {
    for (sqlite3_stmt *statement = ::sqlite3_next_stmt(connection, nullptr); statement != nullptr;
         statement = ::sqlite3_next_stmt(connection, statement)) {
        // Busy means stepped at least once, but neither run to its end nor reset; a statement left
        // in the middle of its rows therefore counts.
        if (::sqlite3_stmt_busy(statement))
            return true;
    }
    return false;
}
#endif

} // namespace

int SqliteApi::sqlite3_open_v2(const char *filename, sqlite3 **connection, int flags, const char *vfs) {
    return ::sqlite3_open_v2(filename, connection, flags, vfs);
}
int SqliteApi::sqlite3_close_v2(sqlite3 *connection) {
#if SQLITE_VERSION_NUMBER < 3041000
    {
        // The record goes before the connection does: SQLite may give a later connection the same
        // address, which would then appear interrupted from the start. The inner block releases
        // the lock before the close, which can take a while.
        std::lock_guard lock(interruptMutex());
        interruptedConnections().erase(connection);
    }
#endif
    return ::sqlite3_close_v2(connection);
}
const char *SqliteApi::sqlite3_errmsg(sqlite3 *connection) { return ::sqlite3_errmsg(connection); }
int SqliteApi::sqlite3_trace_v2(sqlite3 *connection, unsigned mask, int (*callback)(unsigned, void *, void *, void *),
                                void *context) {
    return ::sqlite3_trace_v2(connection, mask, callback, context);
}
int SqliteApi::sqlite3_prepare_v2(sqlite3 *connection, const char *sql, int bytes, sqlite3_stmt **statement,
                                  const char **tail) {
    return ::sqlite3_prepare_v2(connection, sql, bytes, statement, tail);
}
sqlite3_int64 SqliteApi::sqlite3_last_insert_rowid(sqlite3 *connection) {
    return ::sqlite3_last_insert_rowid(connection);
}
int SqliteApi::sqlite3_exec(sqlite3 *connection, const char *sql, int (*callback)(void *, int, char **, char **),
                            void *context, char **message) {
    return ::sqlite3_exec(connection, sql, callback, context, message);
}
// Success is not zero here: a row gives SQLITE_ROW (100) and the end SQLITE_DONE (101), so a test
// against SQLITE_OK would take both for errors.
int SqliteApi::sqlite3_step(sqlite3_stmt *statement) { return ::sqlite3_step(statement); }
// Repeats the error of the last step, if it failed; the statement is reset all the same and keeps
// its bindings.
int SqliteApi::sqlite3_reset(sqlite3_stmt *statement) { return ::sqlite3_reset(statement); }
int SqliteApi::sqlite3_finalize(sqlite3_stmt *statement) { return ::sqlite3_finalize(statement); }
int SqliteApi::sqlite3_column_count(sqlite3_stmt *statement) { return ::sqlite3_column_count(statement); }
int SqliteApi::sqlite3_column_int(sqlite3_stmt *statement, int column) {
    return ::sqlite3_column_int(statement, column);
}
sqlite3_int64 SqliteApi::sqlite3_column_int64(sqlite3_stmt *statement, int column) {
    return ::sqlite3_column_int64(statement, column);
}
double SqliteApi::sqlite3_column_double(sqlite3_stmt *statement, int column) {
    return ::sqlite3_column_double(statement, column);
}
const unsigned char *SqliteApi::sqlite3_column_text(sqlite3_stmt *statement, int column) {
    return ::sqlite3_column_text(statement, column);
}
int SqliteApi::sqlite3_column_bytes(sqlite3_stmt *statement, int column) {
    return ::sqlite3_column_bytes(statement, column);
}
const void *SqliteApi::sqlite3_column_blob(sqlite3_stmt *statement, int column) {
    return ::sqlite3_column_blob(statement, column);
}
// A null argument gives 0, SQLite's answer for an unknown name; real indexes start at 1, so the
// two cannot be confused.
int SqliteApi::sqlite3_bind_parameter_index(sqlite3_stmt *statement, const char *name) {
    // SQLite itself does not accept a null statement here.
    if (statement == nullptr || name == nullptr)
        return 0;
    return ::sqlite3_bind_parameter_index(statement, name);
}
int SqliteApi::sqlite3_bind_null(sqlite3_stmt *statement, int index) { return ::sqlite3_bind_null(statement, index); }
int SqliteApi::sqlite3_bind_int(sqlite3_stmt *statement, int index, int value) {
    return ::sqlite3_bind_int(statement, index, value);
}
int SqliteApi::sqlite3_bind_double(sqlite3_stmt *statement, int index, double value) {
    return ::sqlite3_bind_double(statement, index, value);
}
int SqliteApi::sqlite3_bind_int64(sqlite3_stmt *statement, int index, sqlite3_int64 value) {
    return ::sqlite3_bind_int64(statement, index, value);
}
int SqliteApi::sqlite3_bind_text(sqlite3_stmt *statement, int index, const char *text, int bytes,
                                 void (*destructor)(void *)) {
    return ::sqlite3_bind_text(statement, index, text, bytes, destructor);
}
int SqliteApi::sqlite3_bind_text16(sqlite3_stmt *statement, int index, const void *text, int bytes,
                                   void (*destructor)(void *)) {
    return ::sqlite3_bind_text16(statement, index, text, bytes, destructor);
}
int SqliteApi::sqlite3_bind_blob(sqlite3_stmt *statement, int index, const void *data, int bytes,
                                 void (*destructor)(void *)) {
    return ::sqlite3_bind_blob(statement, index, data, bytes, destructor);
}
int SqliteApi::sqlite3_extended_result_codes(sqlite3 *connection, int on) {
    return ::sqlite3_extended_result_codes(connection, on);
}
void SqliteApi::sqlite3_free(void *pointer) { ::sqlite3_free(pointer); }
const char *SqliteApi::sqlite3_sql(sqlite3_stmt *statement) {
    return statement == nullptr ? nullptr : ::sqlite3_sql(statement);
}
char *SqliteApi::sqlite3_expanded_sql(sqlite3_stmt *statement) {
    return statement == nullptr ? nullptr : ::sqlite3_expanded_sql(statement);
}
void SqliteApi::sqlite3_interrupt(sqlite3 *connection) {
#if SQLITE_VERSION_NUMBER < 3041000
    {
        // Recorded before SQLite is told, so the record already stands when a running statement
        // stops on the interrupt.
        std::lock_guard lock(interruptMutex());
        interruptedConnections().insert(connection);
    }
#endif
    ::sqlite3_interrupt(connection);
}
int SqliteApi::sqlite3_is_interrupted(sqlite3 *connection) {
#if SQLITE_VERSION_NUMBER < 3041000
    // Held over the lookup, the statement check and the erase; otherwise an interrupt recorded by
    // another thread between the check and the erase would be lost.
    std::lock_guard lock(interruptMutex());
    auto found = interruptedConnections().find(connection);
    if (found == interruptedConnections().end())
        return 0;
    // With two statements half read, an interrupt is reported as 1 until both have finished or
    // been reset; the next call then gives 0.
    if (hasRunningStatement(connection))
        return 1;
    // The record is only found to be stale here, when someone asks; nothing clears it at the
    // moment the last statement ends.
    interruptedConnections().erase(found);
    return 0;
#else
    return ::sqlite3_is_interrupted(connection);
#endif
}

std::shared_ptr<ISqliteApi> sqliteApi() {
    // The static pointer keeps one reference until the program exits, so the table outlives each
    // copy handed out before then.
    static const std::shared_ptr<ISqliteApi> api = std::make_shared<SqliteApi>();
    return api;
}

} // namespace zorvant::database
