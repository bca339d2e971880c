#include "shared/database/corruption_marker.h"

#include "diagnostics/log_line.h"
#include "shared/database/database_error.h"
#include "shared/database/db_impl.h"
#include "shared/filesystem/file.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/path_utilities.h"

#include <chrono>

namespace zorvant::database {

namespace fs = zorvant::filesystem;

namespace {

bool parentFolderExists(const fs::path &database) {
    std::error_code ignored;
    return fs::is_directory(fs::parent_of(database), ignored);
}

// Creates a missing marker as an empty file; a marker that is something other than a regular file
// gets its last-write time set to now.
void touch(const fs::path &marker, std::error_code &ec) {
    if (fs::exists(marker, ec)) {
        const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        const auto ticks =
            std::chrono::duration_cast<std::chrono::duration<fs::file_time_type, std::ratio<1, 10'000'000>>>(sinceEpoch)
                .count();
        fs::last_write_time(marker, ticks, ec);
        return;
    }
    fs::File file(marker);
    file.open(std::ios::out | std::ios::app | std::ios::binary, ec);
    if (ec)
        return;
    file.close(ec);
}

} // namespace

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
    ec.clear();
    touch(marker, ec);
    if (!ec)
        return true;
    logging::openErrorLine() << "Database: failed to create database corruption marker at " << marker << " : "
                             << ec.message();
    return false;
}

void removeCorruptionMarker(const fs::path &database) {
    std::error_code ignored;
    fs::remove(corruptionMarkerPath(database), ignored);
}

void deleteDatabaseFiles(const fs::path &database) {
    if (!parentFolderExists(database))
        return;
    for (const char16_t *suffix : {u"", u"-shm", u"-wal"}) {
        fs::path file = database;
        file += fs::path(suffix);
        std::error_code ignored;
        fs::remove(file, ignored);
    }
}

void DbImpl::checkCorruption(int result) {
    if ((result != SQLITE_CORRUPT && result != SQLITE_NOTADB) || mCorrupted)
        return;
    logging::openLine(logging::kWarn) << mLogPrefix << "database corrupted; must be fixed on next start-up";
    mCorrupted = true;
    if (!mDatabasePath.empty() && (mOptions & kWriteCorruptionMarker) != 0) {
        if (!createCorruptionMarker(fs::path(mDatabasePath))) {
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
