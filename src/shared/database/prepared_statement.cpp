/*
 * Finalises a statement through the function table of the DbImpl that prepared it, skipping a null
 * handle.
 */
#include "shared/database/prepared_statement.h"

#include "shared/database/db_impl.h"

namespace zorvant::database {

PreparedStatement::~PreparedStatement() {
    if (mpSqlStatement != nullptr) {
        mpDbImpl->mpApi->sqlite3_finalize(mpSqlStatement);
        mpSqlStatement = nullptr;
    }
}

} // namespace zorvant::database
