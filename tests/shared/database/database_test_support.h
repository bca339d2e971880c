#pragma once
// Helpers of the database tests: a temporary folder per test, a capture of the lines the layer
// logs, and a SQLite trace that records the statements a connection runs.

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

private:
    sqlite3 *mHandle = nullptr;
};

} // namespace zorvant::database::testing
