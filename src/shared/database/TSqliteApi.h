/*
 * Lists the SQLite calls the framework connection may make, first as an interface and then as the
 * class that carries them out, so a caller written against the interface can be given a different
 * implementation. A connection's work passes through them in order: open, prepare, find a
 * parameter's index, bind, step, read columns while a row is current, reset to run again or
 * finalize, and close last. Neither class holds data, so the state sits behind the connection,
 * statement and backup pointers that the caller passes in.
 */
#pragma once
// The SQLite function table of the framework connection: TDatabase and its statements reach SQLite
// only through an ISqliteApi, each connection through a table object of its own. Every operation
// forwards to the SQLite function of the same name. The newer wrapper has a separate table
// (zorvant::database::ISqliteApi).

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"

#include <sqlite3.h>

class ISqliteApi {
public:
    virtual ~ISqliteApi() = default;

    // Null means the backup could not start; the error is then recorded on the destination
    // connection, not on the source.
    virtual sqlite3_backup *sqlite3_backup_init(sqlite3 *destination, const char *destinationName, sqlite3 *source,
                                                const char *sourceName) = 0;
    virtual int sqlite3_backup_finish(sqlite3_backup *backup) = 0;
    // With 250 source pages and 100 per step, two calls return SQLITE_OK and the third copies the
    // last 50 and returns SQLITE_DONE. A negative count copies everything left in one call.
    virtual int sqlite3_backup_step(sqlite3_backup *backup, int pages) = 0;
    // Returns SQLITE_BUSY and leaves the connection open while it still has unfinalized statements
    // or unfinished backups, so end those first.
    virtual int sqlite3_close(sqlite3 *connection) = 0;
    virtual const char *sqlite3_libversion() = 0;
    // A failed open usually still stores a handle, which carries the error text and has to be
    // closed like any other.
    virtual int sqlite3_open_v2(const char *fileName, sqlite3 **connection, int flags, const char *vfs) = 0;
    virtual const char *sqlite3_errmsg(sqlite3 *connection) = 0;
    virtual int sqlite3_errcode(sqlite3 *connection) = 0;
    virtual int sqlite3_busy_timeout(sqlite3 *connection, int milliseconds) = 0;
    virtual void *sqlite3_trace(sqlite3 *connection, void (*callback)(void *, const char *), void *context) = 0;
    virtual void *sqlite3_profile(sqlite3 *connection, void (*callback)(void *, const char *, sqlite3_uint64),
                                  void *context) = 0;
    virtual int sqlite3_trace_v2(sqlite3 *connection, unsigned mask, int (*callback)(unsigned, void *, void *, void *),
                                 void *context) = 0;
    virtual int sqlite3_create_collation(sqlite3 *connection, const char *name, int encoding, void *context,
                                         int (*compare)(void *, int, const void *, int, const void *)) = 0;
    // A negative byte count reads up to the null byte. Only the first statement is compiled: for
    // "BEGIN; COMMIT" the tail is left at " COMMIT". Text with nothing but spaces or comments
    // succeeds with a null statement.
    virtual int sqlite3_prepare_v2(sqlite3 *connection, const char *sql, int bytes, sqlite3_stmt **statement,
                                   const char **tail) = 0;
    virtual sqlite3_int64 sqlite3_last_insert_rowid(sqlite3 *connection) = 0;
    virtual int sqlite3_changes(sqlite3 *connection) = 0;
    virtual int sqlite3_exec(sqlite3 *connection, const char *sql, int (*callback)(void *, int, char **, char **),
                             void *context, char **message) = 0;
    virtual int sqlite3_wal_autocheckpoint(sqlite3 *connection, int pages) = 0;
    virtual int sqlite3_table_column_metadata(sqlite3 *connection, const char *schemaName, const char *tableName,
                                              const char *columnName, const char **declaredType, const char **collation,
                                              int *notNull, int *primaryKey, int *autoIncrement) = 0;
    virtual int sqlite3_step(sqlite3_stmt *statement) = 0;
    // Repeats the error of a preceding failed step, so a non-zero code does not mean that the
    // reset itself failed.
    virtual int sqlite3_reset(sqlite3_stmt *statement) = 0;
    virtual int sqlite3_finalize(sqlite3_stmt *statement) = 0;
    virtual int sqlite3_column_count(sqlite3_stmt *statement) = 0;
    // Keeps only the low 32 bits of a larger integer: 4294967297 is read as 1. A NULL column gives
    // 0.
    virtual int sqlite3_column_int(sqlite3_stmt *statement, int column) = 0;
    virtual sqlite3_int64 sqlite3_column_int64(sqlite3_stmt *statement, int column) = 0;
    virtual double sqlite3_column_double(sqlite3_stmt *statement, int column) = 0;
    // Null for a NULL column. The pointer is good only until the next step, reset or finalize, and
    // a type conversion of the same column can end it sooner.
    virtual const unsigned char *sqlite3_column_text(sqlite3_stmt *statement, int column) = 0;
    virtual int sqlite3_column_bytes(sqlite3_stmt *statement, int column) = 0;
    // Null for a zero-length blob as well as for a NULL column, so the pointer alone cannot tell
    // them apart.
    virtual const void *sqlite3_column_blob(sqlite3_stmt *statement, int column) = 0;
    // Indexes start at 1, and 0 means there is no such parameter. The prefix is part of the name:
    // in "a = :a AND b = :b", ":b" gives 2 and "b" gives 0.
    virtual int sqlite3_bind_parameter_index(sqlite3_stmt *statement, const char *name) = 0;
    virtual int sqlite3_bind_int(sqlite3_stmt *statement, int index, int value) = 0;
    virtual int sqlite3_bind_double(sqlite3_stmt *statement, int index, double value) = 0;
    virtual int sqlite3_bind_int64(sqlite3_stmt *statement, int index, sqlite3_int64 value) = 0;
    // With SQLITE_STATIC as destructor SQLite reads the caller's buffer, which must stay unchanged
    // while it is bound; with SQLITE_TRANSIENT it takes a copy before returning. A negative byte
    // count means up to the null byte.
    virtual int sqlite3_bind_text(sqlite3_stmt *statement, int index, const char *text, int bytes,
                                  void (*destructor)(void *)) = 0;
    // A null data pointer binds NULL whatever the size, so an empty blob needs a non-null pointer
    // with size 0.
    virtual int sqlite3_bind_blob(sqlite3_stmt *statement, int index, const void *data, int bytes,
                                  void (*destructor)(void *)) = 0;
};

// The override on each entry makes the compiler reject a signature that no longer matches the
// interface, so a change to one has to be made in both classes and in the definition.
class TSqliteApi : public TForgetable, public ISqliteApi {
public:
    static TPtr<TSqliteApi> Create();

    sqlite3_backup *sqlite3_backup_init(sqlite3 *destination, const char *destinationName, sqlite3 *source,
                                        const char *sourceName) override;
    int sqlite3_backup_finish(sqlite3_backup *backup) override;
    int sqlite3_backup_step(sqlite3_backup *backup, int pages) override;
    int sqlite3_close(sqlite3 *connection) override;
    const char *sqlite3_libversion() override;
    int sqlite3_open_v2(const char *fileName, sqlite3 **connection, int flags, const char *vfs) override;
    const char *sqlite3_errmsg(sqlite3 *connection) override;
    int sqlite3_errcode(sqlite3 *connection) override;
    int sqlite3_busy_timeout(sqlite3 *connection, int milliseconds) override;
    void *sqlite3_trace(sqlite3 *connection, void (*callback)(void *, const char *), void *context) override;
    void *sqlite3_profile(sqlite3 *connection, void (*callback)(void *, const char *, sqlite3_uint64),
                          void *context) override;
    int sqlite3_trace_v2(sqlite3 *connection, unsigned mask, int (*callback)(unsigned, void *, void *, void *),
                         void *context) override;
    int sqlite3_create_collation(sqlite3 *connection, const char *name, int encoding, void *context,
                                 int (*compare)(void *, int, const void *, int, const void *)) override;
    int sqlite3_prepare_v2(sqlite3 *connection, const char *sql, int bytes, sqlite3_stmt **statement,
                           const char **tail) override;
    sqlite3_int64 sqlite3_last_insert_rowid(sqlite3 *connection) override;
    int sqlite3_changes(sqlite3 *connection) override;
    int sqlite3_exec(sqlite3 *connection, const char *sql, int (*callback)(void *, int, char **, char **),
                     void *context, char **message) override;
    int sqlite3_wal_autocheckpoint(sqlite3 *connection, int pages) override;
    int sqlite3_table_column_metadata(sqlite3 *connection, const char *schemaName, const char *tableName,
                                      const char *columnName, const char **declaredType, const char **collation,
                                      int *notNull, int *primaryKey, int *autoIncrement) override;
    int sqlite3_step(sqlite3_stmt *statement) override;
    int sqlite3_reset(sqlite3_stmt *statement) override;
    int sqlite3_finalize(sqlite3_stmt *statement) override;
    int sqlite3_column_count(sqlite3_stmt *statement) override;
    int sqlite3_column_int(sqlite3_stmt *statement, int column) override;
    sqlite3_int64 sqlite3_column_int64(sqlite3_stmt *statement, int column) override;
    double sqlite3_column_double(sqlite3_stmt *statement, int column) override;
    const unsigned char *sqlite3_column_text(sqlite3_stmt *statement, int column) override;
    int sqlite3_column_bytes(sqlite3_stmt *statement, int column) override;
    const void *sqlite3_column_blob(sqlite3_stmt *statement, int column) override;
    int sqlite3_bind_parameter_index(sqlite3_stmt *statement, const char *name) override;
    int sqlite3_bind_int(sqlite3_stmt *statement, int index, int value) override;
    int sqlite3_bind_double(sqlite3_stmt *statement, int index, double value) override;
    int sqlite3_bind_int64(sqlite3_stmt *statement, int index, sqlite3_int64 value) override;
    int sqlite3_bind_text(sqlite3_stmt *statement, int index, const char *text, int bytes,
                          void (*destructor)(void *)) override;
    int sqlite3_bind_blob(sqlite3_stmt *statement, int index, const void *data, int bytes,
                          void (*destructor)(void *)) override;
};
