/*
 * Decides what happens when SQLite reports damage, and manages the marker file that records it.
 * DbImpl::checkCorruption receives the result of a failed step, has corruptionConfirmed look at
 * the file itself, and then either writes the marker or gives up the connection alone. The
 * mCorrupted flag it sets makes later prepares and steps fail at once. The free functions keep no
 * state and work from the database path.
 */
#include "shared/database/corruption_marker.h"

#include "diagnostics/log_line.h"
#include "shared/database/damage_check.h"
#include "shared/database/database_error.h"
#include "shared/database/db_impl.h"
#include "shared/filesystem/copy.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/path_utilities.h"

namespace zorvant::database {

namespace fs = zorvant::filesystem;

namespace {

// The error code is dropped, so a folder that cannot be examined is not told apart from a missing
// one.
bool parentFolderExists(const fs::path &database) {
    fs::path parent = fs::parent_of(database);
    // A bare file name ("lib.db") lies in the working folder.
    if (parent.empty() && !database.empty() && database.is_relative())
        parent = fs::path(u".");
    std::error_code ignored;
    return fs::is_directory(parent, ignored);
}

} // namespace

// For "lib.db" the marker is "lib.db-corrupted.txt": the suffix goes after the extension and does
// not replace it.
fs::path corruptionMarkerPath(const fs::path &database) {
    fs::path marker = fs::native_form(database);
    marker += fs::path(u"-corrupted.txt");
    return marker;
}

bool createCorruptionMarker(const fs::path &database) {
    const fs::path marker = corruptionMarkerPath(database);
    std::error_code ec;
    if (fs::is_regular_file(marker, ec))
        return true;
    if (!parentFolderExists(database))
        return false;
    // The test for an existing marker may have left an error here, and the result below must
    // depend on touch alone.
    ec.clear();
    // A marker that exists as something other than a regular file only gets its time set.
    fs::touch(marker, ec);
    if (!ec)
        return true;
    logging::openErrorLine() << "Database: failed to create database corruption marker at " << marker << " : "
                             << ec.message();
    return false;
}

// The marker is looked for first because the other test opens the database and runs a quick check,
// which can wait on a busy file.
bool corruptionConfirmed(const fs::path &database) {
    std::error_code ignored;
    return fs::is_regular_file(corruptionMarkerPath(database), ignored) || fileFoundDamaged(database);
}

void logConnectionLost(std::string_view logPrefix, const fs::path &database) {
    logging::openErrorLine() << logPrefix << "the connection no longer reads the file " << database
                             << ": it met damage that a connection of its own does not find there. No corruption "
                                "marker is written and the connection is not used again";
}

void removeCorruptionMarker(const fs::path &database) {
    std::error_code ignored;
    fs::remove(corruptionMarkerPath(database), ignored);
}

void deleteDatabaseFiles(const fs::path &database) {
    if (!parentFolderExists(database))
        return;
    // The empty suffix stands for the database file itself. Each removal has its own error code,
    // so a failure on one file does not keep the others from being tried.
    for (const char16_t *suffix : {u"", u"-shm", u"-wal"}) {
        fs::path file = database;
        file += fs::path(suffix);
        std::error_code ignored;
        fs::remove(file, ignored);
    }
}

void DbImpl::checkCorruption(int result) {
    // Once mCorrupted is set, further damage results are ignored, so the handler is not called
    // again for them.
    if ((result != SQLITE_CORRUPT && result != SQLITE_NOTADB) || mCorrupted)
        return;
    // Without a path or the marker option the file is not examined, and SQLite's result is taken
    // as it stands.
    const bool writesMarker = !mDatabasePath.empty() && (mOptions & kWriteCorruptionMarker) != 0;
    if (writesMarker && !corruptionConfirmed(fs::path(mDatabasePath))) {
        // Not the file's damage: the connection is not used again, and its owner hears of an I/O
        // error, not of a corrupt file.
        mCorrupted = true;
        if (mCorruptionHandler)
            mCorruptionHandler(makeErrorCode(SQLITE_IOERR));
        else
            logConnectionLost(mLogPrefix, fs::path(mDatabasePath));
        return;
    }
    logging::openLine(logging::kWarn) << mLogPrefix << "database corrupted; must be fixed on next start-up";
    mCorrupted = true;
    if (writesMarker) {
        if (!createCorruptionMarker(fs::path(mDatabasePath))) {
            // Taking the flag back leaves the connection in use and the handler uncalled; the next
            // damage result runs through this check again.
            mCorrupted = false;
            logging::openErrorLine() << mLogPrefix
                                     << "failed to write corrupted database indicator file. Database will not be "
                                        "rebuilt on next start-up.";
        }
    }
    if (mCorrupted && mCorruptionHandler)
        mCorruptionHandler(makeErrorCode(result));
}

} // namespace zorvant::database
