#pragma once
// TFileDatabase: the library's SQLite database, the one concrete TDatabaseControl. It fixes the
// schema version, the connection settings (WAL journal), the schema with its SQL functions and
// full-text tokenizer, and keeps a shared newer-wrapper Database over the same connection for
// transactions and newer-style queries. Corruption seen by the newer wrapper marks the connection
// and throws IDatabase::TDatabaseException (11 corrupt, 23 not a database).

#include "library/TDatabaseControl.h"
#include "library/TPluginsScanDbComponent.h"
#include "shared/database/database.h"

#include <memory>

inline constexpr std::int32_t KDbOptionWalJournal = 2;
inline constexpr std::int32_t KDbOptionRunCleanups = 4;

class TFileDatabase : public TDatabaseControl {
public:
    static constexpr std::int32_t kLatestVersion = 1218;
    // The schema script: 16 tables and 33 indexes, run once on a new file.
    static const char *const kSchemaSql;

    explicit TFileDatabase(std::int32_t options);
    ~TFileDatabase() override;

    bool Upgrade(std::int32_t from, std::int32_t to) override;
    std::int32_t GetLatestVersion() const override { return kLatestVersion; }
    zorvant::database::Transaction BeginTransaction(bool exclusive) override;

    std::shared_ptr<zorvant::database::Database> GetDatabase() const { return mDatabase; }
    TPluginsScanDbComponent &GetPluginsScanComponent() noexcept { return mPluginsScanComponent; }
    static std::int32_t MapFileTypeToFileKind(void *userData, std::int64_t fileType);

    bool NeedsRescanFlag() const noexcept { return mRescan; }
    bool UsesWal() const noexcept { return mWal; }
    bool RunsCleanups() const noexcept { return mRunCleanups; }

    // The clean-ups of an orderly exit; nothing unless the clean-up option was given, and nothing on
    // a database marked corrupted, whose statements would only meet the damage again.
    void CleanupIfEnabled();
    void RecomputeFileKinds();
    static void ThrowIfError(const std::error_code &error);

protected:
    void ConfigureConnection() override;
    void RegisterSqlFunctions() override;
    void CreateSchema() override;
    void CreateTemporaryObjects() override;
    void OnDatabaseOpened() override;
    void OnDatabaseClosing() override;

private:
    void OnCorruption(std::error_code error);

    bool mRescan = false;
    bool mRescanComputed = false;
    TSqlFunctionRecord mFileKindRecord;
    bool mWal = false;
    bool mRunCleanups = false;
    std::shared_ptr<zorvant::database::Database> mDatabase;
    TPluginsScanDbComponent mPluginsScanComponent{this};
};
