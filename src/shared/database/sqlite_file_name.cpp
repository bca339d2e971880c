/*
 * Puts "./" before a relative path, so "a.db" becomes "./a.db"; empty and absolute paths stay
 * unchanged.
 */
#include "shared/database/sqlite_file_name.h"

namespace zorvant::database {

std::string plainFileName(const std::string &path) {
    if (path.empty() || path.front() == '/')
        return path;
    return "./" + path;
}

} // namespace zorvant::database
