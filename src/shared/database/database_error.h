#pragma once
// The "database" error category of the newer wrapper. Values 1 to 28 are SQLite's primary result
// codes, 29 to 31 codes of the wrapper itself; a code compares equal only to a code of this same
// category instance.

#include <string>
#include <system_error>

namespace zorvant::database {

inline constexpr int kDatabaseNotOpen = 29;
inline constexpr int kDatabaseNotInitialized = 30;
inline constexpr int kCorruptionMarkerNotRemoved = 31;

class DatabaseErrorCategory : public std::error_category {
public:
    const char *name() const noexcept override;
    // Chosen by the exact value: an extended SQLite result code is an unknown code here.
    std::string message(int value) const override;
};

const std::error_category &databaseCategory();
std::error_code makeErrorCode(int value);

} // namespace zorvant::database
