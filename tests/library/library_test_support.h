#pragma once
// A temporary folder per test and small raw-SQLite helpers for checking files from outside.

#include "appenv/AppEnv.h"
#include "appenv/DebugOptions.h"
#include "appenv/TPcAppEnv.h"
#include "library/TDatabaseControl.h"
#include "support/temp_folder.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>

// The shared test folder, with the names below it as std::filesystem paths and UTF-16 texts.
class TTempFolder {
public:
    std::filesystem::path File(const std::string &name) const { return mPath / name; }
    std::u16string FileU16(const std::string &name) const { return File(name).u16string(); }

private:
    zorvant::testing::TempFolder mFolder;
    std::filesystem::path mPath{mFolder.utf8()};
};

// Runs SQL on the file through a connection of its own; answers the first column of the first
// row as text ("" when there is none).
inline std::string SRawQuery(const std::filesystem::path &file, const std::string &sql) {
    sqlite3 *db = nullptr;
    std::string result;
    if (sqlite3_open(file.string().c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
                result = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            sqlite3_finalize(statement);
        } else {
            result = std::string("error: ") + sqlite3_errmsg(db);
        }
    }
    sqlite3_close(db);
    return result;
}

inline void SRawExecute(const std::filesystem::path &file, const std::string &sql) {
    sqlite3 *db = nullptr;
    sqlite3_open(file.string().c_str(), &db);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The first column of the first row of a query on the database's own connection, as text ("" for
// no row, NULL or a statement that cannot be prepared).
inline std::string SColumn(TDatabaseControl &database, const std::string &sql) {
    TDbStatementRef query = database.GetConnection()->CreateStatement(sql.c_str());
    std::string value;
    if (query && query->Next())
        query->GetColumnText(0, value);
    return value;
}

// While it lives the process runs in a development tree whose test-files folder is the given one
// (the "_TestFiles" option), by default the repository's tests/test-files with the schema files.
class TTestFilesFolder {
public:
    explicit TTestFilesFolder(const std::filesystem::path &folder = std::filesystem::path(ZRV_TEST_SOURCE_DIR) /
                                                                    "tests" / "test-files")
        : mBefore(NAppEnv::SGetAppEnv()), mWasLoaded(SDebugOptions().mLoaded) {
        TPtr<NAppEnv::TPcAppEnv> environment(new NAppEnv::TPcAppEnv);
        environment->SetDevelopmentRoot(zorvant::filesystem::u8path(ZRV_TEST_SOURCE_DIR));
        NAppEnv::SSetAppEnv(NAppEnv::TAppEnvRef(environment.Get()));
        TDebugOptionStore &store = SDebugOptions();
        store.mSets.emplace_front().push_back({"_TestFiles", folder.string(), {folder.string()}});
        store.mLoaded = true;
    }
    ~TTestFilesFolder() {
        TDebugOptionStore &store = SDebugOptions();
        store.mSets.pop_front();
        store.mLoaded = mWasLoaded;
        NAppEnv::SSetAppEnv(std::move(mBefore));
    }
    TTestFilesFolder(const TTestFilesFolder &) = delete;
    TTestFilesFolder &operator=(const TTestFilesFolder &) = delete;

private:
    NAppEnv::TAppEnvRef mBefore;
    bool mWasLoaded;
};
