#pragma once
// The corruption marker and the files of a database. When SQLite reports the library database
// damaged, an empty file named after it with "-corrupted.txt" appended is written beside it, and the
// database is rebuilt at the next start. Both wrappers write and remove the marker through these.

#include "shared/filesystem/path.h"

#include <string_view>

namespace zorvant::database {

// native_form of the database path with "-corrupted.txt" appended.
filesystem::path corruptionMarkerPath(const filesystem::path &database);
// True when the marker exists afterwards; an existing marker is left untouched.
bool createCorruptionMarker(const filesystem::path &database);
// Whether damage that a connection met is the file's: the marker is there already, or a connection
// of its own finds the file damaged (fileFoundDamaged). Only then is the marker written.
bool corruptionConfirmed(const filesystem::path &database);
// The error line of a connection whose damage the file does not show: it reads something else now.
void logConnectionLost(std::string_view logPrefix, const filesystem::path &database);
// Failures are not reported.
void removeCorruptionMarker(const filesystem::path &database);
// Removes the database file, then its "-shm" and "-wal" companions; failures are not reported.
void deleteDatabaseFiles(const filesystem::path &database);

} // namespace zorvant::database
