#pragma once
// Helpers of the database tests: a temporary folder per test, a capture of the lines the layer
// logs, a SQLite trace that records the statements a connection runs, and a damaged database file.

#include "diagnostics/log_line.h"
#include "shared/filesystem/path.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zorvant::database::testing {

using TempFolder = zorvant::testing::TempFolder;

using LogCapture = zorvant::testing::LogCapture;

// Records the SQL text of every statement the connection starts.
class StatementTrace {
public:
    explicit StatementTrace(sqlite3 *connection) : mConnection(connection) {
        ::sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, &StatementTrace::callback, this);
    }
    ~StatementTrace() { ::sqlite3_trace_v2(mConnection, 0, nullptr, nullptr); }
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    const std::vector<std::string> &statements() const { return mStatements; }
    void clear() { mStatements.clear(); }

private:
    static int callback(unsigned, void *context, void *statement, void *) {
        static_cast<StatementTrace *>(context)->mStatements.emplace_back(
            ::sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
        return 0;
    }

    sqlite3 *mConnection;
    std::vector<std::string> mStatements;
};

// A plain SQLite connection for tests that need one outside the wrappers.
class RawConnection {
public:
    explicit RawConnection(const std::string &name = ":memory:") {
        EXPECT_EQ(::sqlite3_open_v2(name.c_str(), &mHandle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
    }
    ~RawConnection() { ::sqlite3_close(mHandle); }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    sqlite3 *get() const { return mHandle; }
    void exec(const std::string &sql) const {
        char *message = nullptr;
        EXPECT_EQ(::sqlite3_exec(mHandle, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "") << " in " << sql;
        ::sqlite3_free(message);
    }
    // The first column of the first row as text; empty when there is no row.
    std::string text(const std::string &sql) const {
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(::sqlite3_prepare_v2(mHandle, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        std::string result;
        if (statement != nullptr && ::sqlite3_step(statement) == SQLITE_ROW && ::sqlite3_column_text(statement, 0))
            result = reinterpret_cast<const char *>(::sqlite3_column_text(statement, 0));
        ::sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3 *mHandle = nullptr;
};

// A database file whose table "damaged" has its root page overwritten, so that reading the table
// fails with SQLITE_CORRUPT while the schema on page 1 still reads.
inline void makeDamagedDatabase(const std::string &file) {
    int rootPage = 0;
    {
        RawConnection connection(file);
        connection.exec("PRAGMA page_size = 4096; CREATE TABLE damaged(x TEXT);"
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                        "INSERT INTO damaged SELECT printf('%0100d', i) FROM n");
        sqlite3_stmt *statement = nullptr;
        ASSERT_EQ(::sqlite3_prepare_v2(connection.get(), "SELECT rootpage FROM sqlite_master WHERE name = 'damaged'",
                                       -1, &statement, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(::sqlite3_step(statement), SQLITE_ROW);
        rootPage = ::sqlite3_column_int(statement, 0);
        ::sqlite3_finalize(statement);
    }
    ASSERT_GT(rootPage, 1);
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(static_cast<std::streamoff>(rootPage - 1) * 4096);
    const std::string garbage(4096, '\xee');
    stream.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

} // namespace zorvant::database::testing
