#pragma once
// TDbStatement: a prepared statement of the framework connection, reference counted and listed by
// its connection until it is finalised. Parameters are bound by their name as written in the SQL
// (":fileid"), columns are numbered from 0, texts are UTF-8 on the SQLite side.
//
// Every bind is checked: a statement whose parameter cannot be bound (a name it does not have, a
// range error) throws instead of running with the value an earlier use left bound, which would let
// an UPDATE or DELETE hit the previous row's key.

#include "shared/base/TList.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <string>

class TDbStatement : public TListable {
public:
    // Back to the start, bindings kept; nothing when it was not stepped since the last reset.
    virtual void Reset() = 0;
    // Ends the SQLite statement for good and leaves the connection's list.
    virtual void Finalize() = 0;
    virtual const char *GetErrorMessage() = 0;
    // The column count when it is at least the minimum; otherwise throws TException.
    virtual std::int32_t CheckColumnCount(std::int32_t minimum) = 0;
    virtual TDbStatement &BindBlob(const char *name, const void *data, std::int32_t size) = 0;
    virtual TDbStatement &BindText(const char *name, const TString &text) = 0;
    virtual TDbStatement &BindText(const char *name, const std::string &text) = 0;
    virtual TDbStatement &BindInt64(const char *name, std::int64_t value) = 0;
    virtual TDbStatement &BindInt(const char *name, std::int32_t value) = 0;
    virtual TDbStatement &BindDouble(const char *name, double value) = 0;
    virtual TDbStatement &BindBool(const char *name, bool value) = 0;
    virtual std::int32_t GetColumnCount() = 0;
    virtual void GetColumnText(std::int32_t column, TString &text) = 0;
    virtual void GetColumnText(std::int32_t column, std::string &text) = 0;
    virtual double GetColumnDouble(std::int32_t column, double &value) = 0;
    virtual std::int64_t GetColumnInt64(std::int32_t column, std::int64_t &value) = 0;
    virtual std::int32_t GetColumnInt(std::int32_t column, std::int32_t &value) = 0;
    virtual bool GetColumnBool(std::int32_t column, bool &value) = 0;
    // True when a row is ready; at the end the statement is reset.
    virtual bool Next() = 0;
    // One step for a statement without rows, then a reset.
    virtual void Execute() = 0;
};

// Holds a statement for one use and resets it when the use ends, whatever happened on the way.
class TDbStatementRef {
public:
    TDbStatementRef() noexcept = default;
    TDbStatementRef(TDbStatement *statement) noexcept : mStatement(statement) {}
    TDbStatementRef(const TPtr<TDbStatement> &statement) noexcept : mStatement(statement) {}
    TDbStatementRef(const TDbStatementRef &other) noexcept : mStatement(other.mStatement) {}
    TDbStatementRef &operator=(TDbStatement *statement);
    TDbStatementRef &operator=(const TDbStatementRef &other) { return *this = other.mStatement.Get(); }
    ~TDbStatementRef();

    TDbStatement *Get() const noexcept { return mStatement.Get(); }
    TDbStatement *operator->() const noexcept { return mStatement.Get(); }
    TDbStatement &operator*() const noexcept { return *mStatement; }
    explicit operator bool() const noexcept { return static_cast<bool>(mStatement); }

private:
    TPtr<TDbStatement> mStatement;
};
