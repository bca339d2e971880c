#pragma once
// The name under which SQLite opens a database file. SQLite (built with URI file names switched on)
// would read a relative "file:..." as a URI, whose query can name another file or open it read-only,
// and ":memory:" as no file at all. A path is always a file name: a relative one is handed over below
// "./", which no such form begins with.

#include <string>

namespace zorvant::database {

std::string plainFileName(const std::string &path);

} // namespace zorvant::database
