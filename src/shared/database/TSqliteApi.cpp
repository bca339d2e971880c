/*
 * Implements the framework's SQLite table by passing each call straight to the C library,
 * arguments and result untouched. The leading :: on the inner calls is essential: inside a member
 * function the plain name finds the member first, so sqlite3_close(connection) without it would
 * call itself until the stack ran out. Nothing is checked, locked or remembered here, so result
 * codes, null handles and pointer lifetimes are for the caller to deal with, under SQLite's own
 * rules.
 */
#include "shared/database/TSqliteApi.h"

TPtr<TSqliteApi> TSqliteApi::Create() { return TPtr<TSqliteApi>(new TSqliteApi()); }

sqlite3_backup *TSqliteApi::sqlite3_backup_init(sqlite3 *destination, const char *destinationName, sqlite3 *source,
                                                const char *sourceName) {
    return ::sqlite3_backup_init(destination, destinationName, source, sourceName);
}

int TSqliteApi::sqlite3_backup_finish(sqlite3_backup *backup) { return ::sqlite3_backup_finish(backup); }

int TSqliteApi::sqlite3_backup_step(sqlite3_backup *backup, int pages) { return ::sqlite3_backup_step(backup, pages); }

int TSqliteApi::sqlite3_close(sqlite3 *connection) { return ::sqlite3_close(connection); }

// Reports the library actually linked at run time, which can differ from the SQLITE_VERSION
// constant in the header used to compile.
const char *TSqliteApi::sqlite3_libversion() { return ::sqlite3_libversion(); }

int TSqliteApi::sqlite3_open_v2(const char *fileName, sqlite3 **connection, int flags, const char *vfs) {
    return ::sqlite3_open_v2(fileName, connection, flags, vfs);
}

const char *TSqliteApi::sqlite3_errmsg(sqlite3 *connection) { return ::sqlite3_errmsg(connection); }

// Meaningful only right after a failed call on this connection; a later call can replace the code.
int TSqliteApi::sqlite3_errcode(sqlite3 *connection) { return ::sqlite3_errcode(connection); }

int TSqliteApi::sqlite3_busy_timeout(sqlite3 *connection, int milliseconds) {
    return ::sqlite3_busy_timeout(connection, milliseconds);
}

void *TSqliteApi::sqlite3_trace(sqlite3 *connection, void (*callback)(void *, const char *), void *context) {
    // SQLite keeps one trace hook per connection, so this call and sqlite3_trace_v2 displace each
    // other. The pointer returned is the context of the earlier registration, not a result code.
    return ::sqlite3_trace(connection, callback, context);
}

void *TSqliteApi::sqlite3_profile(sqlite3 *connection, void (*callback)(void *, const char *, sqlite3_uint64),
                                  void *context) {
    return ::sqlite3_profile(connection, callback, context);
}

int TSqliteApi::sqlite3_trace_v2(sqlite3 *connection, unsigned mask, int (*callback)(unsigned, void *, void *, void *),
                                 void *context) {
    // A zero mask or a null callback turns tracing off. What the last two callback arguments point
    // to depends on the event kind; for SQLITE_TRACE_STMT they are the statement and its SQL text.
    return ::sqlite3_trace_v2(connection, mask, callback, context);
}

int TSqliteApi::sqlite3_create_collation(sqlite3 *connection, const char *name, int encoding, void *context,
                                         int (*compare)(void *, int, const void *, int, const void *)) {
    // The comparison gets a length with each string because the text is not promised to end in a
    // null byte. It must order the same pair the same way every time, or indexes built with it
    // stop matching their rows.
    return ::sqlite3_create_collation(connection, name, encoding, context, compare);
}

int TSqliteApi::sqlite3_prepare_v2(sqlite3 *connection, const char *sql, int bytes, sqlite3_stmt **statement,
                                   const char **tail) {
    return ::sqlite3_prepare_v2(connection, sql, bytes, statement, tail);
}

sqlite3_int64 TSqliteApi::sqlite3_last_insert_rowid(sqlite3 *connection) {
    return ::sqlite3_last_insert_rowid(connection);
}

int TSqliteApi::sqlite3_changes(sqlite3 *connection) { return ::sqlite3_changes(connection); }

int TSqliteApi::sqlite3_exec(sqlite3 *connection, const char *sql, int (*callback)(void *, int, char **, char **),
                             void *context, char **message) {
    // Runs the statements in the string one after another until one fails. A message it stores is
    // allocated by SQLite and must be released with sqlite3_free.
    return ::sqlite3_exec(connection, sql, callback, context, message);
}

int TSqliteApi::sqlite3_wal_autocheckpoint(sqlite3 *connection, int pages) {
    // Zero or a negative count switches automatic checkpoints off, and the WAL file then grows
    // until something else runs a checkpoint.
    return ::sqlite3_wal_autocheckpoint(connection, pages);
}

int TSqliteApi::sqlite3_table_column_metadata(sqlite3 *connection, const char *schemaName, const char *tableName,
                                              const char *columnName, const char **declaredType, const char **collation,
                                              int *notNull, int *primaryKey, int *autoIncrement) {
    // A null schema name searches all attached databases. Output pointers may be null when the
    // caller has no use for that value.
    return ::sqlite3_table_column_metadata(connection, schemaName, tableName, columnName, declaredType, collation,
                                           notNull, primaryKey, autoIncrement);
}

int TSqliteApi::sqlite3_step(sqlite3_stmt *statement) { return ::sqlite3_step(statement); }

int TSqliteApi::sqlite3_reset(sqlite3_stmt *statement) { return ::sqlite3_reset(statement); }

int TSqliteApi::sqlite3_finalize(sqlite3_stmt *statement) { return ::sqlite3_finalize(statement); }

int TSqliteApi::sqlite3_column_count(sqlite3_stmt *statement) { return ::sqlite3_column_count(statement); }

int TSqliteApi::sqlite3_column_int(sqlite3_stmt *statement, int column) {
    return ::sqlite3_column_int(statement, column);
}

sqlite3_int64 TSqliteApi::sqlite3_column_int64(sqlite3_stmt *statement, int column) {
    return ::sqlite3_column_int64(statement, column);
}

double TSqliteApi::sqlite3_column_double(sqlite3_stmt *statement, int column) {
    return ::sqlite3_column_double(statement, column);
}

const unsigned char *TSqliteApi::sqlite3_column_text(sqlite3_stmt *statement, int column) {
    return ::sqlite3_column_text(statement, column);
}

int TSqliteApi::sqlite3_column_bytes(sqlite3_stmt *statement, int column) {
    return ::sqlite3_column_bytes(statement, column);
}

const void *TSqliteApi::sqlite3_column_blob(sqlite3_stmt *statement, int column) {
    return ::sqlite3_column_blob(statement, column);
}

int TSqliteApi::sqlite3_bind_parameter_index(sqlite3_stmt *statement, const char *name) {
    return ::sqlite3_bind_parameter_index(statement, name);
}

int TSqliteApi::sqlite3_bind_int(sqlite3_stmt *statement, int index, int value) {
    return ::sqlite3_bind_int(statement, index, value);
}

int TSqliteApi::sqlite3_bind_double(sqlite3_stmt *statement, int index, double value) {
    // SQLite stores a NaN bound here as NULL.
    return ::sqlite3_bind_double(statement, index, value);
}

int TSqliteApi::sqlite3_bind_int64(sqlite3_stmt *statement, int index, sqlite3_int64 value) {
    return ::sqlite3_bind_int64(statement, index, value);
}

int TSqliteApi::sqlite3_bind_text(sqlite3_stmt *statement, int index, const char *text, int bytes,
                                  void (*destructor)(void *)) {
    return ::sqlite3_bind_text(statement, index, text, bytes, destructor);
}

int TSqliteApi::sqlite3_bind_blob(sqlite3_stmt *statement, int index, const void *data, int bytes,
                                  void (*destructor)(void *)) {
    return ::sqlite3_bind_blob(statement, index, data, bytes, destructor);
}
