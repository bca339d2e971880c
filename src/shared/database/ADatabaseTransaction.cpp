/*
 * Puts a database transaction behind the IDatabaseTransaction interface and turns its
 * std::error_code failures into TException; the no-op variant lets callers run the same Commit
 * sequence without a database.
 */
#include "shared/database/ADatabaseTransaction.h"

#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"
#include "shared/database/IDatabase.h"
#include "shared/database/database.h"

TPtr<IDatabaseTransaction> ADatabaseTransaction::Create(zorvant::database::Database &database) {
    return TPtr<IDatabaseTransaction>(new ADatabaseTransaction(database));
}

ADatabaseTransaction::ADatabaseTransaction(zorvant::database::Database &database) {
    std::error_code error;
    mTransaction = database.beginTransaction(true, error);
    if (error)
        throw TException(TText(TString::FromUtf8(error.message())));
}

void ADatabaseTransaction::Commit() {
    // A second Commit, or one after a failed commit, ends here without an error.
    if (!mTransaction.isActive())
        return;
    std::error_code error;
    mTransaction.commit(error);
    if (error)
        throw TException(SDatabaseText(NTexts::NDatabaseTexts::sErrorDatabaseError),
                         TString::FromUtf8(error.message()));
}

TPtr<IDatabaseTransaction> ANoopDatabaseTransaction::Create() {
    return TPtr<IDatabaseTransaction>(new ANoopDatabaseTransaction());
}
