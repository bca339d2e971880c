/*
 * Checks how SQLite result codes are folded into the database's own error codes and how the
 * exception carries them. The exception wraps the given text in a registered message, keeps the
 * key of that message and derives from its code whether the database is corrupt.
 */
#include "shared/database/IDatabase.h"

#include "shared/base/RegisteredTexts.h"

#include <gtest/gtest.h>

TEST(IDatabase, ErrorCodesFoldSqliteResults) {
    // The codes are not simply passed through. SQLITE_AUTH is 23 in SQLite but folds to 3, and
    // SQLITE_NOTADB is 26 there but folds to 23. Extended results are not cut to their primary
    // code: SQLITE_BUSY_RECOVERY gives 1, not the 5 of SQLITE_BUSY.
    const std::vector<std::pair<int, std::int32_t>> cases = {
        {SQLITE_OK, 0},
        {SQLITE_ROW, 0},
        {SQLITE_DONE, 0},
        {SQLITE_INTERNAL, 2},
        {SQLITE_ABORT, 4},
        {SQLITE_BUSY, 5},
        {SQLITE_CORRUPT, 11},
        {SQLITE_MISMATCH, 20},
        {SQLITE_NOLFS, 22},
        {SQLITE_FORMAT, 24},
        {SQLITE_PERM, 3},
        {SQLITE_AUTH, 3},
        {SQLITE_MISUSE, 21},
        {SQLITE_RANGE, 21},
        {SQLITE_NOTADB, 23},
        {SQLITE_ERROR, 1},
        {SQLITE_NOTICE, 1},
        {SQLITE_WARNING, 1},
        {99, 1},
        {-1, 1},
        {SQLITE_BUSY_RECOVERY, 1},
    };
    for (const auto &[result, code] : cases)
        EXPECT_EQ(SDatabaseErrorCode(result), code) << result;
}

TEST(IDatabase, ExceptionCarriesCodeAndFormattedMessage) {
    const IDatabase::TDatabaseException exception(5, TString("x"));
    EXPECT_EQ(exception.GetErrorCode(), 5);
    EXPECT_FALSE(exception.IsCorruption());
    const TString expected = TText::Format(SDatabaseText(NTexts::NDatabaseTexts::sErrorDatabaseError), TString("x"));
    EXPECT_EQ(exception.GetMessage(), expected);
    EXPECT_NE(exception.GetMessage(), TString("x"));
    EXPECT_EQ(exception.GetKey(), TString("sErrorDatabaseError"));

    // A copy has to be counted like any other exception, otherwise the count would be off by one
    // once the copy is destroyed.
    const std::int32_t before = TException::ExistingCount;
    {
        const IDatabase::TDatabaseException copy(exception);
        EXPECT_EQ(TException::ExistingCount, before + 1);
        EXPECT_EQ(copy.GetErrorCode(), 5);
        EXPECT_EQ(copy.GetMessage(), exception.GetMessage());
    }
    EXPECT_EQ(TException::ExistingCount, before);
}

// The folded codes are meant here, so 23 stands for SQLITE_NOTADB, while SQLite's own 26 is not
// recognised.
TEST(IDatabase, OnlyCodes11And23AreCorruption) {
    for (const auto &[code, corruption] :
         std::vector<std::pair<std::int32_t, bool>>{{11, true}, {23, true}, {26, false}, {5, false}, {0, false}})
        EXPECT_EQ(IDatabase::TDatabaseException(code, TString("m")).IsCorruption(), corruption) << code;
}
