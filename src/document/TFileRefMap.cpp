/*
 * Opens an SQLite file of sample mappings and pack names, prepares one lookup query for each, and
 * keeps one map as the process-wide instance. Construction swallows database exceptions and leaves
 * a closed map, so callers test for an open database before using the queries.
 */
#include "document/TFileRefMap.h"

#include "shared/filesystem/operations.h"

#include <system_error>

namespace {

// Journal mode 3 of IDatabase: "PRAGMA journal_mode = OFF".
constexpr std::int32_t kJournalOff = 3;

// The unique index allows one destination per source type, pack id and reference, so the mapping
// query yields at most one row.
constexpr const char *kCreateFileRefMapSql =
    "CREATE TABLE sample_mapping (src_type INT NOT NULL, src_packid VARCHAR NOT NULL, src_ref VARCHAR NOT NULL, "
    "dst_type INT NOT NULL, dst_packid VARCHAR NOT NULL, dst_ref VARCHAR NOT NULL);"
    "CREATE UNIQUE INDEX sample_mapping_KEY ON sample_mapping (src_type, src_packid, src_ref);"
    "CREATE TABLE pack_names (packid VARCHAR PRIMARY KEY, packname VARCHAR NOT NULL);";

constexpr const char *kSampleMappingQuery = "SELECT dst_type, dst_packid, dst_ref FROM sample_mapping "
                                            "WHERE src_type=:src_type AND src_packid=:src_packid AND src_ref=:src_ref";

constexpr const char *kPackNameQuery = "SELECT packname FROM pack_names WHERE packid=:packid";

TPtr<TFileRefMap> &SProcessFileRefMap() {
    static TPtr<TFileRefMap> map;
    return map;
}

} // namespace

TFileRefMap::TFileRefMap(const std::u16string &path, bool readOnly) : mDatabase(IDatabase::Create()) {
    OpenDatabase(path, readOnly);
}

void TFileRefMap::OpenDatabase(const std::u16string &path, bool readOnly) {
    const zorvant::filesystem::path file(path);
    std::error_code error;
    // Has to be asked before Open, which can create the file and would make a new map look like an
    // existing one without tables.
    const bool existed = !path.empty() && zorvant::filesystem::is_regular_file(file, error) && !error;
    try {
        if (!path.empty()) {
            mDatabase->SetPath(file);
            mDatabase->SetJournalMode(kJournalOff);
            mDatabase->SetReadOnly(readOnly);
            mDatabase->Open();
        }
        // The tables are created only in a new file, as CREATE TABLE fails where they already
        // exist.
        if (mDatabase->IsOpen() && !readOnly && !existed)
            mDatabase->Execute(kCreateFileRefMapSql);
        if (mDatabase->IsOpen()) {
            mMappingQuery = mDatabase->CreateStatement(kSampleMappingQuery);
            mPackNameQuery = mDatabase->CreateStatement(kPackNameQuery);
        }
    } catch (const TException &) {
        CloseDatabase();
        return;
    }
    // A file that opens but holds no map (an empty file, another database) cannot prepare the
    // queries; it counts as a failure to open, so an open database always comes with both queries.
    if (mDatabase->IsOpen() && (!mMappingQuery || !mPackNameQuery))
        CloseDatabase();
}

void TFileRefMap::CloseDatabase() {
    // The statements are released before the connection closes, since SQLite does not fully close
    // a connection that still has prepared statements.
    mMappingQuery = nullptr;
    mPackNameQuery = nullptr;
    if (mDatabase->IsOpen())
        mDatabase->Close();
}

TPtr<TFileRefMap> TFileRefMap::Create(const std::u16string &path, bool readOnly) {
    TPtr<TFileRefMap> map(new TFileRefMap(path, readOnly));
    SProcessFileRefMap() = map;
    return map;
}

TPtr<TFileRefMap> TFileRefMap::Instance() {
    // Create stores the map in the process-wide slot itself, so its result is not needed. If
    // Create ran earlier with a path, that map is returned instead.
    if (!SProcessFileRefMap())
        Create(std::u16string(), true);
    return SProcessFileRefMap();
}
