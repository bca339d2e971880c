#pragma once
// The keyword queries over the newer database wrapper: the keyword path of a keyword entry, the
// keywords in use, and the entry of a keyword path. Keywords are the entries below the root
// '<keywords>', one per level of a path; a path joins the levels with "|". Database errors are
// reported through the error code, never thrown, and answer empty values.

#include "shared/database/database.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace zorvant::oxil_library {

struct Keyword {
    Keyword() = default;
    Keyword(std::int32_t id, std::string path) : mId(id), mPath(std::move(path)) {}

    // The keyword entry's file id, 0 when none was found.
    std::int32_t mId = 0;
    std::string mPath; // UTF-8
    // Not set by these queries.
    bool mFlag = false;

    bool operator==(const Keyword &other) const = default;
};

using KeywordLookup = std::function<Keyword(std::int32_t fileId, std::error_code &error)>;

// Prepares the keyword-for-file-id query into the database's statement cache and answers a lookup
// that holds the database; an empty function when preparing failed.
KeywordLookup makeKeywordForFileIdQuery(const std::shared_ptr<database::Database> &database, std::error_code &error);
// {0, ""} when the entry is no keyword. The query must be in the cache (makeKeywordForFileIdQuery).
Keyword keywordForFileId(database::Database &database, std::int32_t fileId, std::error_code &error);
// The keywords that a visible entry in a place is tagged with, and their ancestors; never the root.
std::vector<Keyword> queryUsedKeywords(database::Database &database, std::error_code &error);
// Levels are trimmed of blanks, tabs, CR and LF; the empty path answers the root. 0 when not found.
std::int32_t findKeywordFileId(database::Database &database, const std::string &keywordPath, std::error_code &error);

} // namespace zorvant::oxil_library
