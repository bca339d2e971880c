/*
 * Declares an abstract table with a virtual method for each SQLite function in use, and the class
 * that implements it on the real library. Callers take the table from sqliteApi() as a shared
 * pointer to the interface and pass SQLite's own handles through it. The usual order is SQLite's:
 * open, prepare, bind, step, read columns, then reset for another run or finalize, and close last.
 * Neither class has data members, so all state belongs to the handles or to the implementation
 * file.
 */
#pragma once
// The SQLite function table of the newer wrapper: every call the wrapper makes into SQLite goes
// through one process-wide instance, so tests can stand a table of their own in for SQLite. The
// framework connection has a table of its own (TSqliteApi); the two are separate types.

#include <sqlite3.h>

#include <cstdint>
#include <memory>

namespace zorvant::database {

// The methods bear SQLite's own names and parameter lists, so a call reads like the C API and its
// result codes mean the same. A new SQLite call needs a pure virtual method here and an override
// in every implementing class.
class ISqliteApi {
public:
    virtual ~ISqliteApi() = default;

    // SQLite usually sets the connection even when opening fails, so that the error text can be
    // read; such a handle must still be closed.
    virtual int sqlite3_open_v2(const char *filename, sqlite3 **connection, int flags, const char *vfs) = 0;
    // Statements not yet finalised do not make this fail: SQLite puts off the real close until the
    // last of them is gone.
    virtual int sqlite3_close_v2(sqlite3 *connection) = 0;
    // The text belongs to SQLite and may change with the next call on the connection, so copy it
    // before doing anything else there.
    virtual const char *sqlite3_errmsg(sqlite3 *connection) = 0;
    virtual int sqlite3_trace_v2(sqlite3 *connection, unsigned mask, int (*callback)(unsigned, void *, void *, void *),
                                 void *context) = 0;
    // Compiles only the first statement of the text, and tail then points at what is left. A
    // negative byte count means the text is read up to its terminator. Blank or comment-only text
    // succeeds with a null statement.
    virtual int sqlite3_prepare_v2(sqlite3 *connection, const char *sql, int bytes, sqlite3_stmt **statement,
                                   const char **tail) = 0;
    virtual sqlite3_int64 sqlite3_last_insert_rowid(sqlite3 *connection) = 0;
    // An error text stored in message is allocated by SQLite and must go back through
    // sqlite3_free.
    virtual int sqlite3_exec(sqlite3 *connection, const char *sql, int (*callback)(void *, int, char **, char **),
                             void *context, char **message) = 0;
    virtual int sqlite3_step(sqlite3_stmt *statement) = 0;
    virtual int sqlite3_reset(sqlite3_stmt *statement) = 0;
    virtual int sqlite3_finalize(sqlite3_stmt *statement) = 0;
    virtual int sqlite3_column_count(sqlite3_stmt *statement) = 0;
    // Columns count from 0 while the bind calls below count from 1: the first value read is column
    // 0, the first value bound is index 1.
    virtual int sqlite3_column_int(sqlite3_stmt *statement, int column) = 0;
    virtual sqlite3_int64 sqlite3_column_int64(sqlite3_stmt *statement, int column) = 0;
    virtual double sqlite3_column_double(sqlite3_stmt *statement, int column) = 0;
    // The pointer stays valid only until the next step, reset or finalize, or a type conversion of
    // the same column.
    virtual const unsigned char *sqlite3_column_text(sqlite3_stmt *statement, int column) = 0;
    // Call it after sqlite3_column_text or sqlite3_column_blob, since fetching the value may
    // convert it and change its length. The count is in bytes without the terminator: "é" in UTF-8
    // gives 2.
    virtual int sqlite3_column_bytes(sqlite3_stmt *statement, int column) = 0;
    // A blob of length zero comes back as a null pointer, just as NULL does.
    virtual const void *sqlite3_column_blob(sqlite3_stmt *statement, int column) = 0;
    virtual int sqlite3_bind_parameter_index(sqlite3_stmt *statement, const char *name) = 0;
    virtual int sqlite3_bind_null(sqlite3_stmt *statement, int index) = 0;
    virtual int sqlite3_bind_int(sqlite3_stmt *statement, int index, int value) = 0;
    virtual int sqlite3_bind_double(sqlite3_stmt *statement, int index, double value) = 0;
    virtual int sqlite3_bind_int64(sqlite3_stmt *statement, int index, sqlite3_int64 value) = 0;
    // The destructor argument settles ownership: SQLITE_STATIC promises that the text outlives its
    // use by the statement, SQLITE_TRANSIENT makes SQLite copy it at once.
    virtual int sqlite3_bind_text(sqlite3_stmt *statement, int index, const char *text, int bytes,
                                  void (*destructor)(void *)) = 0;
    // The length is in bytes, not UTF-16 units: three units are passed as 6.
    virtual int sqlite3_bind_text16(sqlite3_stmt *statement, int index, const void *text, int bytes,
                                    void (*destructor)(void *)) = 0;
    // A null data pointer binds NULL whatever the length.
    virtual int sqlite3_bind_blob(sqlite3_stmt *statement, int index, const void *data, int bytes,
                                  void (*destructor)(void *)) = 0;
    virtual int sqlite3_extended_result_codes(sqlite3 *connection, int on) = 0;
    virtual void sqlite3_free(void *pointer) = 0;
    virtual const char *sqlite3_sql(sqlite3_stmt *statement) = 0;
    // The caller owns the returned text and releases it with sqlite3_free, unlike that of
    // sqlite3_sql, which lives as long as the statement.
    virtual char *sqlite3_expanded_sql(sqlite3_stmt *statement) = 0;
    // May be called from a thread other than the one running the statement, but the connection
    // must stay open until it returns.
    virtual void sqlite3_interrupt(sqlite3 *connection) = 0;
    virtual int sqlite3_is_interrupted(sqlite3 *connection) = 0;
};

// The table for real use. It adds null checks to sqlite3_bind_parameter_index, sqlite3_sql and
// sqlite3_expanded_sql; the other methods leave null handling to SQLite.
class SqliteApi : public ISqliteApi {
public:
    int sqlite3_open_v2(const char *filename, sqlite3 **connection, int flags, const char *vfs) override;
    int sqlite3_close_v2(sqlite3 *connection) override;
    const char *sqlite3_errmsg(sqlite3 *connection) override;
    int sqlite3_trace_v2(sqlite3 *connection, unsigned mask, int (*callback)(unsigned, void *, void *, void *),
                         void *context) override;
    int sqlite3_prepare_v2(sqlite3 *connection, const char *sql, int bytes, sqlite3_stmt **statement,
                           const char **tail) override;
    sqlite3_int64 sqlite3_last_insert_rowid(sqlite3 *connection) override;
    int sqlite3_exec(sqlite3 *connection, const char *sql, int (*callback)(void *, int, char **, char **),
                     void *context, char **message) override;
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
    int sqlite3_bind_null(sqlite3_stmt *statement, int index) override;
    int sqlite3_bind_int(sqlite3_stmt *statement, int index, int value) override;
    int sqlite3_bind_double(sqlite3_stmt *statement, int index, double value) override;
    int sqlite3_bind_int64(sqlite3_stmt *statement, int index, sqlite3_int64 value) override;
    int sqlite3_bind_text(sqlite3_stmt *statement, int index, const char *text, int bytes,
                          void (*destructor)(void *)) override;
    int sqlite3_bind_text16(sqlite3_stmt *statement, int index, const void *text, int bytes,
                            void (*destructor)(void *)) override;
    int sqlite3_bind_blob(sqlite3_stmt *statement, int index, const void *data, int bytes,
                          void (*destructor)(void *)) override;
    int sqlite3_extended_result_codes(sqlite3 *connection, int on) override;
    void sqlite3_free(void *pointer) override;
    const char *sqlite3_sql(sqlite3_stmt *statement) override;
    char *sqlite3_expanded_sql(sqlite3_stmt *statement) override;
    void sqlite3_interrupt(sqlite3 *connection) override;
    int sqlite3_is_interrupted(sqlite3 *connection) override;
};

// The one table every Database uses, made on the first call.
std::shared_ptr<ISqliteApi> sqliteApi();

} // namespace zorvant::database
