/*
 * Looks statements up by SQL text and shares their ownership with the caller.
 */
#include "shared/database/statement_cache.h"

namespace zorvant::database {

std::shared_ptr<PreparedStatement> StatementCache::find(const std::string &sqlText) const {
    auto found = mStatements.find(sqlText);
    return found == mStatements.end() ? nullptr : found->second;
}

void StatementCache::insert(const std::string &sqlText, std::shared_ptr<PreparedStatement> statement) {
    // For a text already cached, try_emplace changes nothing and the new statement is dropped.
    if (statement)
        mStatements.try_emplace(sqlText, std::move(statement));
}

} // namespace zorvant::database
