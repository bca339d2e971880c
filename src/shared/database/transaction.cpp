#include "shared/database/transaction.h"

#include "diagnostics/log_line.h"
#include "shared/database/database_error.h"
#include "shared/database/db_impl.h"
#include "shared/database/query.h"
#include "shared/string/assert.h"

#include <utility>

namespace zorvant::database {

namespace {

// Each attempt already waits as long as the connection's busy time-out allows; the bound keeps a
// database that another process never lets go of from holding the program forever.
constexpr int kExclusiveBeginAttempts = 10;

} // namespace

void DbImpl::executeCached(const char *sqlText, std::error_code &error) {
    // A query is built inactive over an error code that is already set.
    error.clear();
    Query query(*this, sqlText, error);
    if (!query)
        return;
    query.step(error);
}

Transaction DbImpl::beginTransaction(bool exclusive, std::error_code &error) {
    if (mTransaction > 0) {
        error.clear();
        ++mTransaction;
        return Transaction(this);
    }
    mRollbackRequested = false;
    if (exclusive) {
        for (int attempt = 1;; ++attempt) {
            executeCached("BEGIN EXCLUSIVE", error);
            if (error != makeErrorCode(SQLITE_BUSY) || attempt == kExclusiveBeginAttempts)
                break;
            error.clear();
        }
    } else {
        executeCached("BEGIN", error);
    }
    if (error)
        return Transaction();
    ++mTransaction;
    return Transaction(this);
}

void DbImpl::commitTransaction(std::error_code &error) {
    if (mConnection == nullptr) {
        error = makeErrorCode(kDatabaseNotOpen);
        return;
    }
    if (mCorrupted) {
        error = makeErrorCode(SQLITE_CORRUPT);
        return;
    }
    if (mTransaction != 1) {
        error.clear();
        --mTransaction;
        return;
    }
    if (mRollbackRequested) {
        rollbackTransaction(error);
        ZRV_ASSERT(mTransaction == 0);
        // An inner level gave up, so nothing of the transaction was kept: a commit that reported
        // success here would tell the caller its changes are stored.
        if (!error)
            error = makeErrorCode(SQLITE_ABORT);
        return;
    }
    executeCached("COMMIT", error);
    if (!error) {
        mTransaction = 0;
        return;
    }
    logging::openErrorLine() << mLogPrefix << "Commit transaction failed: " << error.message() << " (" << errorMessage()
                             << ")";
    std::error_code rollbackError;
    rollbackTransaction(rollbackError);
    ZRV_ASSERT(mTransaction == 0);
}

void DbImpl::rollbackTransaction(std::error_code &error) {
    --mTransaction;
    if (mConnection == nullptr) {
        error = makeErrorCode(kDatabaseNotOpen);
        return;
    }
    if (mTransaction == 0) {
        executeCached("ROLLBACK", error);
        return;
    }
    error.clear();
    mRollbackRequested = true;
}

Transaction::Transaction(Transaction &&other) noexcept
    : mActive(std::exchange(other.mActive, false)), mpDbImpl(std::exchange(other.mpDbImpl, nullptr)) {}

Transaction &Transaction::operator=(Transaction &&other) noexcept {
    if (this == &other)
        return *this;
    if (mActive) {
        std::error_code error;
        rollbackQuietly(error);
        if (error)
            logging::openLine(logging::kWarn)
                << mpDbImpl->mLogPrefix << "transaction rollback failed: " << error.message() << " ("
                << mpDbImpl->errorMessage() << ")";
    }
    mActive = std::exchange(other.mActive, false);
    mpDbImpl = std::exchange(other.mpDbImpl, nullptr);
    return *this;
}

Transaction::~Transaction() {
    if (!mActive)
        return;
    std::error_code error;
    rollbackQuietly(error);
    if (error)
        logging::openLine(logging::kWarn) << mpDbImpl->mLogPrefix << "transaction rollback failed: " << error.message();
}

void Transaction::rollbackQuietly(std::error_code &error) noexcept {
    try {
        rollback(error);
    } catch (...) {
        // Only a corruption handler throws here, after the corruption has been logged and marked; the
        // exception must not leave a destructor.
        if (!error)
            error = makeErrorCode(SQLITE_CORRUPT);
    }
}

bool Transaction::isOutermost() const noexcept { return mActive && mpDbImpl != nullptr && mpDbImpl->mTransaction == 1; }

void Transaction::commit(std::error_code &error) {
    if (!mActive)
        return;
    mActive = false;
    mpDbImpl->commitTransaction(error);
}

void Transaction::rollback(std::error_code &error) {
    if (!mActive) {
        error.clear();
        return;
    }
    mActive = false;
    mpDbImpl->rollbackTransaction(error);
}

} // namespace zorvant::database
