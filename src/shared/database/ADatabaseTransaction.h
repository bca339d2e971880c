#pragma once
// The framework's scoped transaction: IDatabaseTransaction is what the library's callers hold, an
// ADatabaseTransaction on the open library database or an ANoopDatabaseTransaction when none is
// open. The real one is an exclusive transaction of the newer wrapper on the Database that the
// library keeps over the same connection; released without Commit, it rolls back.

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/database/transaction.h"

namespace zorvant::database {
class Database;
}

class IDatabaseTransaction : public TForgetable {
public:
    virtual void Commit() = 0;
};

class ADatabaseTransaction : public IDatabaseTransaction {
public:
    // Begins exclusive; a failure throws TException with the error's message and no object results.
    static TPtr<IDatabaseTransaction> Create(zorvant::database::Database &database);
    explicit ADatabaseTransaction(zorvant::database::Database &database);

    // Inactive afterwards whether or not the commit succeeded, so a failed commit is not rolled back
    // again; a failure throws TException (sErrorDatabaseError with the error's message).
    void Commit() override;

private:
    zorvant::database::Transaction mTransaction;
};

class ANoopDatabaseTransaction : public IDatabaseTransaction {
public:
    static TPtr<IDatabaseTransaction> Create();
    void Commit() override {}
};
