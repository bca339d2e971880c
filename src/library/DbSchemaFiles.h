#pragma once
// Schema description files: the expected schema of a library version kept in the development
// tree as "Schema-<version>.txt" (the JSON of DbSchemaJson.h), written from a database and held
// against one.

#include "shared/filesystem/path.h"

#include <cstdint>

class TDatabaseControl;

namespace NDbSchema {

// "Schema-" + the version in decimal + ".txt".
zorvant::filesystem::path SSchemaFileName(std::int32_t version);
// "DatabaseSchema" below the test-files folder, created with its parents when missing; empty
// outside a development tree (no current environment counts as outside). A folder that cannot be
// created throws TException.
zorvant::filesystem::path SSchemaFolder();

// The description of the database's schema in its own order, written by a safe save as UTF-8
// without byte-order mark. The failures of the schema reader and of the writer pass on; a database
// that is not open throws as well.
void SWriteSchemaFile(TDatabaseControl &database, const zorvant::filesystem::path &path);
// Whether the file's description and the database's are the same (DbSchemaComparison.h). Never
// throws: a file that cannot be read or holds no valid description, or a failing read of the
// database, logs why and answers false; so does a difference, with the first thing that differs.
bool SMatchesSchemaFile(TDatabaseControl &database, const zorvant::filesystem::path &path);

} // namespace NDbSchema
