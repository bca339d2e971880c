#pragma once
// A scoped, nestable transaction of the newer wrapper. Only the outermost level runs "BEGIN
// [EXCLUSIVE]" and the final "COMMIT" or "ROLLBACK"; inner levels only count. A rollback at an inner
// level dooms the whole transaction: the outermost commit then rolls back and reports the failure.
// A level still active when its object goes is rolled back.

#include <system_error>

namespace zorvant::database {

struct DbImpl;

class Transaction {
public:
    Transaction() noexcept = default;
    Transaction(DbImpl *dbImpl) noexcept : mActive(true), mpDbImpl(dbImpl) {}
    Transaction(Transaction &&other) noexcept;
    // Rolls back the level this object holds (a failure is logged) before taking the other's.
    Transaction &operator=(Transaction &&other) noexcept;
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    ~Transaction();

    bool isActive() const noexcept { return mActive; }
    // Whether this level's commit is the one that writes: it holds the outermost level.
    bool isOutermost() const noexcept;
    // Both do nothing on an inactive transaction (rollback then clears error).
    void commit(std::error_code &error);
    void rollback(std::error_code &error);

private:
    // The rollback of the destructor and of move assignment, which must not throw.
    void rollbackQuietly(std::error_code &error) noexcept;

    bool mActive = false;
    DbImpl *mpDbImpl = nullptr;
};

} // namespace zorvant::database
