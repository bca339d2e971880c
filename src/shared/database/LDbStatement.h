#pragma once
// LDbStatement: the one implementation of TDbStatement, over one prepared SQLite statement of a
// TDatabase. The connection's list holds a count on it while it is listed; it knows its connection
// only weakly, since callers may keep a statement longer than its connection lives.

#include "shared/database/IDatabase.h"
#include "shared/database/TDbStatement.h"
#include "shared/database/TSqliteApi.h"

class LDbStatement : public TDbStatement {
public:
    // Not listed yet: the connection lists what it creates.
    static TPtr<LDbStatement> Create(IDatabase *database, sqlite3_stmt *statement, const TPtr<TSqliteApi> &api);

    LDbStatement(IDatabase *database, sqlite3_stmt *statement, const TPtr<TSqliteApi> &api)
        : mDatabase(database), mStatement(statement), mApi(api) {}
    ~LDbStatement() override;

    IDatabase *GetDatabase() const noexcept { return mDatabase.Get(); }
    sqlite3_stmt *GetSqliteStatement() const noexcept { return mStatement; }
    // For the connection's Close, which finalises the listed statements without Finalize.
    void FinalizeSqliteStatement() noexcept;

    void Reset() override;
    void Finalize() override;
    const char *GetErrorMessage() override;
    std::int32_t CheckColumnCount(std::int32_t minimum) override;
    TDbStatement &BindBlob(const char *name, const void *data, std::int32_t size) override;
    TDbStatement &BindText(const char *name, const TString &text) override;
    TDbStatement &BindText(const char *name, const std::string &text) override;
    TDbStatement &BindInt64(const char *name, std::int64_t value) override;
    TDbStatement &BindInt(const char *name, std::int32_t value) override;
    TDbStatement &BindDouble(const char *name, double value) override;
    TDbStatement &BindBool(const char *name, bool value) override;
    std::int32_t GetColumnCount() override;
    void GetColumnText(std::int32_t column, TString &text) override;
    void GetColumnText(std::int32_t column, std::string &text) override;
    double GetColumnDouble(std::int32_t column, double &value) override;
    std::int64_t GetColumnInt64(std::int32_t column, std::int64_t &value) override;
    std::int32_t GetColumnInt(std::int32_t column, std::int32_t &value) override;
    bool GetColumnBool(std::int32_t column, bool &value) override;
    bool Next() override;
    void Execute() override;

private:
    bool Step();
    [[noreturn]] void Fail(std::int32_t errorCode);
    // Throws when SQLite did not take the value.
    void CheckBind(const char *name, int result);
    int ParameterIndex(const char *name);

    TWeakPtr<IDatabase> mDatabase;
    sqlite3_stmt *mStatement;
    bool mStepped = false;
    TPtr<TSqliteApi> mApi;
};
