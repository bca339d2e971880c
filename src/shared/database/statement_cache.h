#pragma once
// The statements a Database has prepared, by their exact SQL text. An entry is never replaced and
// never removed on its own; the statements are finalised when the cache goes.

#include "shared/database/prepared_statement.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace zorvant::database {

class StatementCache {
public:
    std::shared_ptr<PreparedStatement> find(const std::string &sqlText) const;
    // Keeps the first statement cached under a text; a null statement is not cached.
    void insert(const std::string &sqlText, std::shared_ptr<PreparedStatement> statement);
    std::size_t size() const noexcept { return mStatements.size(); }

private:
    std::unordered_map<std::string, std::shared_ptr<PreparedStatement>> mStatements;
};

} // namespace zorvant::database
