/*
 * Keeps schema descriptions as text files and holds a database against them. Writing goes from the
 * open database through its schema to JSON and into the file; checking parses the file first, then
 * reads the database and compares the two. The check turns exceptions into a log line and the
 * answer false, whereas writing lets them through to the caller.
 */
#include "library/DbSchemaFiles.h"

#include "appenv/AppEnv.h"
#include "appenv/ApplicationPaths.h"
#include "diagnostics/log_line.h"
#include "library/DbSchemaComparison.h"
#include "library/DbSchemaJson.h"
#include "library/TFileDatabase.h"
#include "shared/base/TException.h"
#include "shared/database/database_error.h"
#include "streams/FileUtilities.h"
#include "streams/LFile.h"
#include "streams/WholeFileFunctions.h"

#include <exception>

namespace fs = zorvant::filesystem;

namespace NDbSchema {

namespace {

// Throws for a closed database rather than describe it as a schema without tables.
TPtr<TSchema> SReadDatabaseSchema(TDatabaseControl &database) {
    IDatabase *connection = database.GetConnection();
    TPtr<TSchema> schema = connection ? connection->ReadSchema() : nullptr;
    // A missing connection and a reader that returns nothing are treated alike, so callers can use
    // the result without a null test.
    if (!schema)
        TFileDatabase::ThrowIfError(zorvant::database::makeErrorCode(zorvant::database::kDatabaseNotOpen));
    return schema;
}

bool SMatches(TDatabaseControl &database, const fs::path &path) {
    const TPtr<TSchema> stored = SFromJson(SReadTextFile(path));
    // A file without a valid description ends the check before the database is read.
    if (!stored) {
        zorvant::logging::openErrorLine() << "Database: no schema description in " << path;
        return false;
    }
    const TPtr<TSchema> current = SReadDatabaseSchema(database);
    // The file's schema is the expected side, so its names and counts come first in the logged
    // text.
    const TString difference = SSchemaDifference(*stored, *current);
    if (difference.IsEmpty())
        return true;
    zorvant::logging::openErrorLine() << "Database: schema differs from " << path << ": " << difference;
    return false;
}

} // namespace

fs::path SSchemaFileName(std::int32_t version) {
    TString name(u"Schema-");
    name.AppendInt(version);
    name += u".txt";
    return fs::path(name.View());
}

fs::path SSchemaFolder() {
    const NAppEnv::TAppEnvRef environment = NAppEnv::SGetAppEnv();
    if (!environment || !environment->IsDevelopmentTree())
        return {};
    const fs::path testFiles = STestFilesFolder();
    // A folder relative to wherever the program runs is no place for the schema files.
    if (testFiles.empty())
        return {};
    return SCreateDirectories(testFiles / u"DatabaseSchema");
}

void SWriteSchemaFile(TDatabaseControl &database, const fs::path &path) {
    SWriteTextFile(path, SToJson(*SReadDatabaseSchema(database)), false);
}

bool SMatchesSchemaFile(TDatabaseControl &database, const fs::path &path) {
    try {
        return SMatches(database, path);
    } catch (const TException &exception) {
        zorvant::logging::openErrorLine() << "Database: schema check failed: " << exception.GetMessage();
    } catch (const std::exception &exception) {
        zorvant::logging::openErrorLine() << "Database: schema check failed: " << exception.what();
    }
    return false;
}

} // namespace NDbSchema
